#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace platform {

// The address as it may be handed to the system: a well-formed http: or
// https: address with a host, or a mailto: address. Anything else (file:,
// javascript:, a scheme-less text, control characters, a leading "-") is
// refused. The result is fully percent-encoded, so no blank or quote reaches
// the program that opens it.
std::optional<QUrl> acceptedUrlForOpening(const QString& address);
inline bool urlAcceptedForOpening(const QString& address) { return acceptedUrlForOpening(address).has_value(); }

// Opens a web or mail address with the user's browser or mail program,
// without waiting for it. Only addresses that acceptedUrlForOpening() allows
// are opened; others are refused silently. No shell command line is ever
// built: the address goes to the system as one argument. False when refused
// or when the system could not start anything.
bool OpenUrl(const QString& address);

}  // namespace platform
