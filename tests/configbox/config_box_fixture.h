#pragma once

#include "config_box.h"
#include "memory_settings_store.h"
#include "package_builder.h"
#include "package_reader.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The window's close button: the close the window system delivers to the
// native window (as a window manager does), not a close the program asks for.
inline void closeFromWindowSystem(QWidget& widget) {
  QWindow* native = widget.window()->windowHandle();
  ASSERT_NE(native, nullptr) << "the window is not shown";
  QCloseEvent close;
  QCoreApplication::sendEvent(native, &close);
}

// The user's store as the box opens it, kept by the test.
class ForwardingStore : public package::SettingsStore {
 public:
  explicit ForwardingStore(package::SettingsStore& target) : target_(target) {}
  bool keyExists(const QString& key) const override { return target_.keyExists(key); }
  std::optional<package::SettingsValue> value(const QString& key, const QString& name) const override {
    return target_.value(key, name);
  }
  void setInteger(const QString& key, const QString& name, int32_t value) override {
    target_.setInteger(key, name, value);
  }
  void setString(const QString& key, const QString& name, const QString& value) override {
    target_.setString(key, name, value);
  }
  void deleteValue(const QString& key, const QString& name) override { target_.deleteValue(key, name); }
  QStringList subkeys(const QString& key) const override { return target_.subkeys(key); }
  bool flush(QString* error) override { return target_.flush(error); }

 private:
  package::SettingsStore& target_;
};

// A saver package written by the same builder as `saverkit pack`, read back
// as the configuration box reads it, and a box over it whose links and
// settings go to the test.
class ConfigBoxFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    builder_.header.DefaultSeconds = 5;
    builder_.header.DefaultEffectSpeed = 4;
    builder_.header.DefaultLoop = true;
    builder_.header.DefaultExitMouseMove = true;
    builder_.header.DefaultExitMouseButton = true;
    builder_.header.DefaultExitKeyboard = true;
    builder_.header.DefaultExitESC = true;
    builder_.header.MusicCount = 0;
    builder_.texts[package::kSaverNameText] = "Holiday";
  }

  void TearDown() override {
    box_.reset();
    settleWorkers();
  }

  // The package as the box reads it.
  package::SaverPackage readPackage() {
    QString error;
    const QByteArray bytes = builder_.build(&error);
    EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
    const QString path = dir_.filePath(QStringLiteral("holiday.scr"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray("stand-in runtime bytes") + bytes);
    file.close();
    std::optional<package::SaverPackage> package =
        package::PackageReader::read(path, package::ReadScope::HeaderAndTexts, &error);
    EXPECT_TRUE(package.has_value()) << error.toStdString();
    return package ? std::move(*package) : package::SaverPackage{};
  }

  package::UserSettings defaults() const {
    return package::settingsDefaults(package_.header, package_.texts[package::kEffectSetText]);
  }

  // Builds the box from the builder's package and the given settings (the
  // package defaults when none).
  configbox::ConfigBox& makeBox(std::optional<package::UserSettings> settings = std::nullopt, int monitors = 1) {
    package_ = readPackage();
    configbox::ConfigBoxServices services;
    services.openUrl = [this](const QString& address) {
      opened_.push_back(address);
      return true;
    };
    services.openStore = [this]() -> std::unique_ptr<package::SettingsStore> {
      if (openStore_) return openStore_();
      return std::make_unique<ForwardingStore>(store_);
    };
    if (!realRetryDialog_) {
      services.askRetry = [this](const QString& message) {
        retryMessages_.push_back(message);
        return false;
      };
    }
    // The playlist editor is never shown modally in a test: the test plays the user.
    services.runPlaylistEditor = [this](sound::TPlaylistWindow& editor) {
      if (runPlaylistEditor_) runPlaylistEditor_(editor);
    };
    box_ = std::make_unique<configbox::ConfigBox>(package_, settings ? *settings : defaults(), monitors, services);
    return *box_;
  }

  template <typename T>
  T* control(const char* name) {
    T* widget = box_->findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // Runs the event loop until `done` or the deadline.
  static bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
      if (deadline.hasExpired()) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(1);
    }
    return true;
  }

  // Lets a finished transition worker be deleted before the test ends.
  static void settleWorkers() {
    for (int i = 0; i < 20; ++i) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  static QByteArray bmp(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
  }

  QTemporaryDir dir_;
  package::PackageBuilder builder_;
  package::SaverPackage package_;
  package::MemorySettingsStore store_;
  std::vector<QString> opened_;
  std::vector<QString> retryMessages_;
  // Set before makeBox: the store the box opens instead of store_, and the
  // box's own warning box in place of retryMessages_.
  std::function<std::unique_ptr<package::SettingsStore>()> openStore_;
  bool realRetryDialog_ = false;
  std::function<void(sound::TPlaylistWindow&)> runPlaylistEditor_;
  std::unique_ptr<configbox::ConfigBox> box_;
};
