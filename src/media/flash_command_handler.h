#pragma once

#include <QString>

#include <functional>

namespace media {

// The FSCommand event of a Flash player: a movie may end the show with the
// command "quit" (exactly, case-sensitive); every other command is ignored.
class FlashCommandHandler {
 public:
  // Ends the show the way every other end does (the password is asked for
  // where the session needs one).
  using Finish = std::function<void()>;

  explicit FlashCommandHandler(Finish finish) : finish_(std::move(finish)) {}

  // Returns whether the command ended the show.
  bool FSCommand(const QString& command, const QString& arguments);

 private:
  Finish finish_;
};

}  // namespace media
