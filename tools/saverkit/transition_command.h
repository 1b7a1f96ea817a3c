#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdint>
#include <optional>

// `saverkit transition --effect N --old A.png --new B.png --duration MS
// --at MS --fps F [--seed S] -o frame.png`: the real effect runs on a manual
// clock that advances 1000/F ms per presented frame (and by every sleep the
// effect asks for); the frame on screen at the given moment is written.
// `saverkit transition --list` prints the effect numbers and names.
struct TransitionRequest {
  int effect = 0;
  QString oldPicture;
  QString newPicture;
  int durationMs = 4000;
  int64_t atMs = 0;
  double fps = 60;
  uint32_t seed = 1;
  QString output;
};

extern const char kTransitionUsage[];

// nullopt when the command line is malformed; `error` then says what is
// wrong in one line.
std::optional<TransitionRequest> parseTransitionArguments(QStringList arguments, QString* error = nullptr);

// The frame on screen at request.atMs, or nullopt with a one-line reason.
std::optional<QImage> renderTransitionFrame(const TransitionRequest& request, QString* error);

void listEffects(QTextStream& out);
