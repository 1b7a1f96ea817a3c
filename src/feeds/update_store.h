#pragma once

#include "settings_store.h"
#include "update_command.h"
#include "update_slot_index.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace feeds {

// The remembered addresses, in slot order, with their active flags.
struct KnownMedia {
  QStringList urls;
  std::vector<bool> active;
  // The position of `url`, ignoring letter case; −1 when unknown.
  int indexOf(const QString& url) const;
};

// Where downloaded media live and what the registry remembers of them
// ("\Updates" below the saver's key). Runs on the user-interface thread.
// The slots are read once, when the store is made; the commands write
// through the settings store without writing it out: flush() does, once
// per batch of commands.
class UpdateStore {
 public:
  // Appends the item to the running show: the stored file's full path, its
  // extension and the command's caption and size settings.
  using AddItem = std::function<void(const QString& fullPath, const QString& extension, const TUpdateCommand&)>;
  using Trace = std::function<void(const QString& line)>;

  UpdateStore(package::SettingsStore& store, QString saverName, QString folder, AddItem addItem, Trace trace = {});

  // The user's folder for this saver's media: the user's data folder, then
  // "Vantorix", then the saver name made safe.
  static QString userMediaFolder(const QString& saverName);
  // Slashes, backslash, colon, asterisk, question mark, double quote, angle
  // brackets, vertical bar, C0 and C1 control characters and invisible
  // format characters (bidirectional marks, zero-width characters, the byte
  // order mark) become '_'; a name of dots only or an empty one becomes "_".
  // A name over 200 characters (or 240 bytes in UTF-8) loses the end of its
  // stem, never its extension.
  static QString safeName(const QString& name);
  // The file name for a media address, or nullopt with `reason`: the last
  // segment only; empty, ".", "..", C0 and C1 control characters, invisible
  // format characters and the reserved device names (CON, PRN, AUX, NUL,
  // CONIN$, CONOUT$, COM1–9, LPT1–9 and COM or LPT with a superscript 1, 2
  // or 3, with or without an extension, in any letter case) are refused, as
  // is any extension but a picture's.
  static std::optional<QString> mediaFileName(const QString& url, QString* reason = nullptr);
  // Whether the first bytes are those of a picture the show decodes (JPEG, PNG,
  // GIF, BMP, WebP, HEIC/HEIF, AVIF, JPEG XL).
  static bool looksLikePicture(const QByteArray& head);
  // The prefix of the files being downloaded into the folder.
  static inline const QString kPartialPrefix = QStringLiteral(".download-");

  const QString& folder() const { return folder_; }
  QString updatesKey() const;

  // The slots in order, up to the first without "url"+n or "active"+n.
  KnownMedia knownMedia() const;
  const UpdateSlotIndex& slotIndex() const { return index_; }

  // Forgets the slots that are inactive and whose file is gone, renumbering
  // the rest contiguously, and writes the settings once when any went.
  // Returns how many went.
  int pruneGoneSlots();
  // Writes the settings out.
  bool flush();

  // A download for `command` arrived in `partialPath` (inside the folder),
  // proved a picture by the worker: its first bytes are checked once more,
  // then it is renamed to the first free
  // name (name, 0name, 1name, …), joins the show and its slot is written
  // (not yet flushed); anything else is deleted. Returns the stored path,
  // empty when refused.
  QString OnDownloaded(const TUpdateCommand& command, const QString& partialPath);
  // Marks the slot of the command's address inactive (not yet flushed); the
  // file and the running show keep it.
  void OnDelete(const TUpdateCommand& command);

  // Deletes partial downloads left in the folder.
  void removePartialDownloads() const;

 private:
  int slotFor(const QString& url) const;  // the address's slot, else the first free one
  void writeSlot(int n, const TUpdateCommand& command, const QString& fileName, const QString& fullPath);
  void trace(const QString& line) const;

  package::SettingsStore& store_;
  QString saverName_;
  QString folder_;
  AddItem addItem_;
  Trace trace_;
  UpdateSlotIndex index_;
};

}  // namespace feeds
