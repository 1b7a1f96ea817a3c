/*
 * Runs a MusicComponent over a small package written to a temporary folder, with NullPlayers that
 * note what they are asked to play and end a track when a test calls finish(). A test adds
 * melodies, sounds and settings, starts the component, then drives it by ending tracks, showing
 * items or closing the show. The checks read the players' history, the trace lines and the files
 * left in temp_. Settings and the custom playlist are set before the component starts; the package
 * can also be altered between readPackage() and startComponent().
 */
#include "music_component.h"

#include "null_player.h"
#include "package_builder.h"
#include "package_reader.h"
#include "sound_files.h"
#include "sound_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using sound::MusicComponent;
using sound::NullPlayer;
using sound::PlayResult;

namespace {

// A package with melodies and enter sounds, the component over it with
// scripted players, and the folder its temporary files go to.
class MusicComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    temp_ = dir_.path() + QStringLiteral("/temp/");
    ASSERT_TRUE(QDir().mkpath(temp_));
  }

  // ext carries its own dot and ends up in the temporary file's name, so tests that tell tracks
  // apart by name give each a different one.
  void addMelody(const QByteArray& ext, const QByteArray& bytes, bool compress = false) {
    package::PackageBuilder::Item track;
    track.record.Ext = ext;
    track.data.bytes = bytes;
    track.data.compress = compress;
    builder_.music.push_back(track);
  }
  // -1 marks an item without an enter sound; 0 and up index the sounds in the order
  // addEnterSound() added them.
  void addItemWithEnterSound(int enterSound) {
    package::PackageBuilder::Item item;
    item.record.Ext = ".PNG";
    item.record.EnterSoundIndex = enterSound;
    item.data.bytes = "not shown here";
    builder_.items.push_back(item);
  }
  void addEnterSound(const QByteArray& ext, const QByteArray& bytes) {
    package::PackageBuilder::EnterSound sound;
    sound.record.Ext = ext;
    sound.data.bytes = bytes;
    builder_.enterSounds.push_back(sound);
  }

  void readPackage() {
    const QString path = dir_.path() + QStringLiteral("/music.scr");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(builder_.build());
    file.close();
    QString error;
    auto read = package::PackageReader::read(path, package::ReadScope::Everything, &error);
    ASSERT_TRUE(read) << error.toStdString();
    package_ = std::move(*read);
  }

  // A fresh component over the package as read, its music started.
  MusicComponent& startComponent() {
    // The old component owns the players that players_ points to, so it goes first and the stale
    // pointers are dropped after it. The list must then be empty, because music() and enter() look
    // players up by creation order.
    component_.reset();
    players_.clear();
    MusicComponent::Environment environment;
    environment.makePlayer = [this] {
      auto player = std::make_unique<NullPlayer>();
      // The raw pointer is kept before ownership passes to the component; the first player made is
      // the music's, the second the enter sounds'.
      players_.push_back(player.get());
      return player;
    };
    environment.tempDir = [this] { return temp_; };
    environment.loadCustomPlaylist = [this] { return customPlaylist_; };
    environment.fileExists = [](const QString& file) { return QFile::exists(file); };
    environment.random = &random_;
    environment.trace = [this](const QString& line) { trace_.append(line); };
    component_.emplace(package_, settings_, environment);
    component_->startUp(show::StartUpMoment::StartMusic);
    return *component_;
  }

  MusicComponent& start() {
    readPackage();
    return startComponent();
  }

  NullPlayer& music() { return *players_.at(0); }
  NullPlayer& enter() { return *players_.at(1); }
  // Ends tracks successfully until the music stops or `limit` ended.
  QStringList playToTheEnd(int limit) {
    // The condition does the work: finish() ends the current track and returns false once nothing
    // is playing. The track already playing counts too, so a limit of 3 on endless music gives 4
    // entries in played().
    for (int i = 0; i < limit && music().finish(PlayResult::Successful); ++i) {
    }
    return music().played();
  }
  QStringList tempFiles() const { return QDir(temp_).entryList(QDir::Files); }
  QString userFile(const QString& name) {
    const QString path = dir_.path() + "/" + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(soundtest::wavFile(10));
    return path;
  }

  QTemporaryDir dir_;
  QString temp_;
  package::PackageBuilder builder_;
  package::SaverPackage package_;
  package::UserSettings settings_;
  platform::Random random_{11};
  QStringList customPlaylist_;
  std::vector<NullPlayer*> players_;
  QStringList trace_;
  // Declared last and so destroyed first, while the members its callbacks and random pointer use
  // still exist.
  std::optional<MusicComponent> component_;
};

TEST_F(MusicComponentTest, BuiltInMelodiesPlayInOrderAndEachFileGoesAfterItsTrack) {
  addMelody(".WAV", soundtest::wavFile(10));
  addMelody(".MP3", "second track bytes", true);
  addMelody(".mid", soundtest::midiFile());
  start();
  ASSERT_TRUE(music().playing());
  EXPECT_EQ(music().fileName(), temp_ + "SSSND.WAV");
  QFile first(temp_ + "SSSND.WAV");
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  EXPECT_EQ(first.readAll(), soundtest::wavFile(10));

  ASSERT_TRUE(music().finish(PlayResult::Successful));
  EXPECT_FALSE(QFile::exists(temp_ + "SSSND.WAV")) << "the finished track's file is deleted";
  QFile second(temp_ + "SSSND.MP3");
  ASSERT_TRUE(second.open(QIODevice::ReadOnly));
  EXPECT_EQ(second.readAll(), QByteArray("second track bytes")) << "a compressed melody is inflated";

  // The first track has ended already, so two more ends finish the list. played() covers the whole
  // run, the first track included.
  EXPECT_EQ(playToTheEnd(10), (QStringList{temp_ + "SSSND.WAV", temp_ + "SSSND.MP3", temp_ + "SSSND.mid"}));
  EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
  EXPECT_EQ(trace_, (QStringList{"Music: playing 0 SSSND.WAV", "Music: 0 ended successful", "Music: playing 1 SSSND.MP3",
                                 "Music: 1 ended successful", "Music: playing 2 SSSND.mid", "Music: 2 ended successful"}));
}

TEST_F(MusicComponentTest, OnlyASuccessfulEndMovesTheMusicOn) {
  addMelody(".WAV", soundtest::wavFile(10));
  addMelody(".WAV", soundtest::wavFile(20));
  // With repeat on, the music has a next track in any case, so a standstill comes from the result
  // and not from the end of the list.
  settings_.Loop = true;
  start();
  for (PlayResult result : {PlayResult::Superseded, PlayResult::Aborted, PlayResult::Failed}) {
    component_->SndPlayNotify(result);
    EXPECT_EQ(music().played().size(), 1) << sound::playResultName(result);
    EXPECT_EQ(component_->MelodyIndex(), 0);
  }
  EXPECT_TRUE(trace_.contains("Music: 0 ended failed"));
  EXPECT_TRUE(QFile::exists(temp_ + "SSSND.WAV"));
}

TEST_F(MusicComponentTest, ACorruptMelodyEndsTheMusicAndTheShowRemovesItsFile) {
  addMelody(".MP3", "will not inflate to its size", true);
  // A playable second melody shows that a failed extraction stops the music instead of skipping to
  // the next track.
  addMelody(".WAV", soundtest::wavFile(10));
  readPackage();
  package_.music[0].DataSize += 1;  // the stream inflates to fewer bytes than recorded
  startComponent();
  EXPECT_TRUE(music().played().isEmpty());
  EXPECT_TRUE(tempFiles().isEmpty()) << "a failed extraction leaves nothing";

  // A track that the player cannot play: no further track, and the end of
  // the show removes its file.
  settings_.Loop = true;
  // Restores the recorded size, so this time the extraction succeeds and the failure comes from
  // the player.
  package_.music[0].DataSize -= 1;
  startComponent();
  ASSERT_TRUE(music().playing());
  music().finish(PlayResult::Failed);
  EXPECT_EQ(music().played().size(), 1);
  EXPECT_TRUE(QFile::exists(temp_ + "SSSND.MP3"));
  component_->stopping();
  component_->closeStep(show::CloseMoment::DeleteSoundFiles);
  EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
}

TEST_F(MusicComponentTest, AMelodyOutsideThePackageIsNotRead) {
  addMelody(".WAV", soundtest::wavFile(10));
  readPackage();
  // 1 << 30 is 1 GiB, far past the end of a package whose one melody has 204 bytes: 80 samples of
  // 2 bytes and a 44-byte header.
  package_.music[0].DataOffset = 1 << 30;
  startComponent();
  // Offset 0 lies within the file, so here the zero size alone has to stop the read.
  package_.music[0].DataOffset = 0;
  package_.music[0].DataSize = 0;  // an empty entry must not copy the whole file
  startComponent();
  EXPECT_TRUE(music().played().isEmpty());
  EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(MusicComponentTest, ACustomPlaylistStopsAtAMissingFileAndKeepsTheUsersFiles) {
  addMelody(".WAV", soundtest::wavFile(10));
  const QString first = userFile("one.wav");
  const QString third = userFile("three.wav");
  customPlaylist_ = {first, dir_.path() + "/deleted.wav", third};
  settings_.UseCustomPlaylist = true;
  settings_.Loop = true;
  start();
  // The missing second entry ends the music: three.wav is not reached, repeat does not return to
  // one.wav and the package's melody does not step in.
  EXPECT_EQ(playToTheEnd(10), QStringList{first});
  EXPECT_FALSE(music().playing());
  EXPECT_TRUE(QFile::exists(first));
  component_->stopping();
  component_->closeStep(show::CloseMoment::DeleteSoundFiles);
  EXPECT_TRUE(QFile::exists(first)) << "the user's files are never deleted";
  // Playlist files are played from their own place and not copied, so the temporary folder stays
  // empty.
  EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(MusicComponentTest, PlayOneRandomRepeatsTheOneChosenTrack) {
  for (int i = 0; i < 5; ++i) addMelody(QByteArray(".T") + char('0' + i), "track " + QByteArray::number(i));
  settings_.PlayOneRandom = true;
  settings_.Loop = true;
  start();
  // The draw happens at start and cuts the list to one track, so repeat has nothing else to turn
  // to. The started track and three ends make four plays.
  EXPECT_EQ(component_->MelodyCount(), 1);
  const QStringList played = playToTheEnd(3);
  ASSERT_EQ(played.size(), 4);
  EXPECT_EQ(played.count(played[0]), 4) << played.join(",").toStdString();
}

TEST_F(MusicComponentTest, PlayOneRandomPicksFromTheCustomPlaylist) {
  settings_.UseCustomPlaylist = true;
  settings_.PlayOneRandom = true;
  for (int i = 0; i < 5; ++i) customPlaylist_.append(userFile(QStringLiteral("f%1.wav").arg(i)));
  start();
  EXPECT_EQ(component_->CustomPlaylist().size(), 1);
  EXPECT_TRUE(customPlaylist_.contains(component_->CustomPlaylist()[0]));
  EXPECT_EQ(playToTheEnd(3).size(), 1) << "without repeat it plays once";
}

TEST_F(MusicComponentTest, ShuffleStartsWithATrackOfTheShuffledOrder) {
  for (int i = 0; i < 3; ++i) addMelody(QByteArray(".T") + char('0' + i), "track");
  settings_.ShuffleMelody = true;
  start();
  QStringList played = playToTheEnd(10);
  ASSERT_EQ(played.size(), 3);
  played.sort();
  EXPECT_EQ(played, (QStringList{temp_ + "SSSND.T0", temp_ + "SSSND.T1", temp_ + "SSSND.T2"}));
}

TEST_F(MusicComponentTest, MuteSilencesMusicAndEnterSounds) {
  addMelody(".WAV", soundtest::wavFile(10));
  addEnterSound(".WAV", soundtest::wavFile(10));
  addItemWithEnterSound(0);
  settings_.Mute = true;
  start();
  component_->itemShown(0, 0);
  EXPECT_TRUE(music().played().isEmpty());
  // Muting still creates both players; otherwise at(1) would throw here.
  EXPECT_TRUE(enter().played().isEmpty());
  EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(MusicComponentTest, ANewItemsEnterSoundCutsOffThePreviousOne) {
  addMelody(".WAV", soundtest::wavFile(10));
  addEnterSound(".WAV", "first sound");
  // A different extension gives the second sound its own file name; with the same one, the
  // deletion of the first file could not be seen.
  addEnterSound(".OGG", "second sound");
  addItemWithEnterSound(0);
  addItemWithEnterSound(1);
  addItemWithEnterSound(-1);
  start();
  component_->itemShown(0, 0);
  EXPECT_EQ(enter().fileName(), temp_ + "SSENTER.WAV");
  EXPECT_TRUE(QFile::exists(temp_ + "SSSND.WAV")) << "the music's file is another file";
  component_->itemShown(1, 0);
  EXPECT_EQ(enter().fileName(), temp_ + "SSENTER.OGG");
  EXPECT_FALSE(QFile::exists(temp_ + "SSENTER.WAV")) << "the previous sound was cut off and deleted";
  const qsizetype played = enter().played().size();
  component_->itemShown(2, 0);
  EXPECT_EQ(enter().played().size(), played) << "an item without an enter sound leaves it playing";
  EXPECT_TRUE(music().playing());

  component_->stopping();
  EXPECT_FALSE(enter().playing());
  EXPECT_FALSE(music().playing());
  // stopping() alone removes the files of sounds still playing, before any DeleteSoundFiles step.
  EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
}

TEST_F(MusicComponentTest, TemporaryNamesDoNotCollideAndStayInTheFolder) {
  // Compared in lower case, because on a file system that ignores case two names differing only in
  // case are one file.
  EXPECT_NE(sound::SoundFiles::musicFile(temp_, ".WAV").toLower(),
            sound::SoundFiles::enterSoundFile(temp_, ".WAV").toLower());
  // Slashes are dropped and dots stay: "/../x" becomes "..x", which is just the tail of a file
  // name and no path step.
  EXPECT_EQ(sound::SoundFiles::musicFile(temp_, "/../x"), temp_ + "SSSND..x");
  EXPECT_EQ(sound::SoundFiles::enterSoundFile(temp_, ".w/av"), temp_ + "SSENTER.wav");
}

TEST_F(MusicComponentTest, NoMelodiesOrAnEmptyCustomListPlayNothing) {
  start();
  EXPECT_TRUE(music().played().isEmpty());
  component_->closeStep(show::CloseMoment::DeleteSoundFiles);
  settings_.UseCustomPlaylist = true;
  component_.reset();
  players_.clear();
  start();
  EXPECT_TRUE(music().played().isEmpty());
}

}  // namespace
