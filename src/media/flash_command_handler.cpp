/*
 * Lets a movie's "quit" command end the show through the finish callback.
 */
#include "flash_command_handler.h"

namespace media {

bool FlashCommandHandler::FSCommand(const QString& command, const QString& /*arguments*/) {
  if (command != QLatin1String("quit")) return false;
  if (finish_) finish_();
  return true;
}

}  // namespace media
