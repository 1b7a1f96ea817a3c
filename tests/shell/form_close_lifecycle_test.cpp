/*
 * Checks which hooks `FormCloseSteps::FormClose` runs, and in what order, as the context changes.
 * `Recorder` supplies hooks that append to one list, and the tests compare that list with one
 * joined from `kHead`, the common start, `kRelease`, the common release, and the lines special to
 * the case. Contexts start from `saverContext` and are altered through `with`. Further tests cover
 * a second close, the moment the state is read, the abort before the wait, and hooks that throw.
 */
#include "form_close_steps.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using shell::FormCloseContext;
using shell::FormCloseSteps;

// Every hook and every trace line lands in one list, so the order of the
// closing is visible as a whole: trace lines as they are, hooks as "<name>".
struct Recorder {
  std::vector<std::string> events;
  bool overlaysThrow = false;
  bool itemsThrow = false;

  // The hooks hold a pointer to this Recorder, so it must outlive the FormCloseSteps that gets
  // them. The tests declare the recorder first for that reason. The throw flags are read when a
  // hook runs, not when it is made.
  FormCloseSteps::Hooks hooks() {
    FormCloseSteps::Hooks h;
    // The inner lambda copies `this` and the name, so it stays valid after `mark` itself is gone.
    // The name is kept as a pointer, which is fine for string literals.
    const auto mark = [this](const char* name) { return [this, name] { events.push_back(std::string("<") + name + ">"); }; };
    h.stopTimers = mark("stopTimers");
    h.stopWorkers = mark("stopWorkers");
    h.waitForTransition = mark("waitForTransition");
    h.setTransitionAbort = mark("abort");
    h.hideWindow = mark("hide");
    h.showCursor = mark("cursor");
    h.deleteDataFile = mark("deleteData");
    h.freeHost = mark("freeHost");
    h.deleteSoundFiles = mark("deleteSnd");
    h.openLinkNow = [this](const QString& link) { events.push_back("<open " + link.toStdString() + ">"); };
    h.writeSettings = mark("writeSettings");
    // "Freeing buffers" is written by this hook through the log it is handed, not by FormClose.
    // Its place ahead of <surfaces> in `kRelease` follows from the two lines here.
    h.releaseSurfaces = [this](const FormCloseSteps::Log& log) {
      log(QStringLiteral("Freeing buffers"));
      events.push_back("<surfaces>");
    };
    h.freeOverlays = [this] {
      // The throw comes before the push, so a failed hook leaves no event of its own in the list.
      if (overlaysThrow) throw std::runtime_error("bad overlay");
      events.push_back("<overlays>");
    };
    h.freeDataProvider = mark("provider");
    h.freeFurtherWindows = mark("windows");
    h.releaseItems = [this] {
      if (itemsThrow) throw std::runtime_error("bad items");
      events.push_back("<items>");
    };
    h.DisplayExitBanner = mark("banner");
    h.log = [this](const QString& line) { events.push_back(line.toStdString()); };
    return h;
  }
};

FormCloseContext saverContext() {
  // The fields not set here keep their defaults, which the first case below expects to mean no
  // link, no banner and no running transition.
  FormCloseContext context;
  context.isRunning = true;
  context.osVersionId = 7;
  return context;
}

// The abort appears twice: once before the wait, so that the wait can end soon, and again after
// the "Form Close" line. All the modes below share this start, the preview and the configuration
// box included.
const std::vector<std::string> kHead = {"<stopTimers>", "<stopWorkers>", "<abort>",      "<waitForTransition>",
                                        "Form Close",   "<abort>",       "<hide>",       "<cursor>",
                                        "<deleteData>", "<freeHost>",    "Screensaver freed"};
const std::vector<std::string> kRelease = {"Freeing buffers", "<surfaces>", "<overlays>", "<provider>", "<windows>",
                                           "<items>"};

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct CloseCase {
  const char* name;
  FormCloseContext context;
  std::vector<std::string> expected;
  // What FormClose returns: a link that was not opened during the close and is left for the end of
  // the program, or an empty string.
  QString keptLink;
};

// The context is taken by value, so the caller's copy stays as it was. `change` is a plain
// function pointer, so only lambdas without captures fit.
FormCloseContext with(FormCloseContext context, void (*change)(FormCloseContext&)) {
  change(context);
  return context;
}

class FormCloseOrderTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(FormCloseOrderTest, RunsItsStepsInOrder) {
  Recorder recorder;
  FormCloseSteps steps(recorder.hooks());
  const QString kept = steps.FormClose([] { return GetParam().context; });
  EXPECT_EQ(recorder.events, GetParam().expected);
  EXPECT_EQ(kept, GetParam().keptLink);
}

// The same link is opened at once on version 7 but returned unopened on version 6. The banner
// comes after the whole release and is dropped while a transition runs. With isRunning false the
// settings are written, the release is left out, and the link "x" is neither opened nor kept.
INSTANTIATE_TEST_SUITE_P(
    Modes, FormCloseOrderTest,
    ::testing::Values(
        CloseCase{"SaverWithoutLink", saverContext(),
                  join({kHead, {"Delete snd files", "<deleteSnd>", "Extradata exitlink stuff"}, kRelease}), ""},
        CloseCase{"LinkOpensAtOnceOnCurrentSystems",
                  with(saverContext(), [](FormCloseContext& c) { c.exitLink = "http://a.example/"; }),
                  join({kHead,
                        {"Delete snd files", "<deleteSnd>", "Extradata exitlink stuff", "<open http://a.example/>"},
                        kRelease}),
                  ""},
        CloseCase{"LinkKeptForProgramEndOnVersion6",
                  with(saverContext(), [](FormCloseContext& c) { c.exitLink = "http://a.example/", c.osVersionId = 6; }),
                  join({kHead, {"Delete snd files", "<deleteSnd>", "Extradata exitlink stuff"}, kRelease}),
                  "http://a.example/"},
        CloseCase{"ExitBannerAfterTheRelease",
                  with(saverContext(), [](FormCloseContext& c) { c.hasExitBanner = true; }),
                  join({kHead, {"Delete snd files", "<deleteSnd>", "Extradata exitlink stuff"}, kRelease,
                        {"Displaying exit banner", "<banner>"}}),
                  ""},
        CloseCase{"NoExitBannerWhileATransitionRuns",
                  with(saverContext(), [](FormCloseContext& c) { c.hasExitBanner = true, c.transitionRunning = true; }),
                  join({kHead, {"Delete snd files", "<deleteSnd>", "Extradata exitlink stuff"}, kRelease}), ""},
        CloseCase{"ConfigBoxWritesSettingsAndReleasesNothing",
                  with(saverContext(), [](FormCloseContext& c) { c.isRunning = false, c.exitLink = "x"; }),
                  join({kHead, {"Delete snd files", "<deleteSnd>", "<writeSettings>"}}), ""},
        CloseCase{"PreviewNeitherLinksNorBanner",
                  with(saverContext(), [](FormCloseContext& c) {
                    // Link and banner are both set to show that the preview outranks them. It also
                    // skips the deletion of the sound files, so the release follows directly on
                    // the common start.
                    c.isPreview = true, c.hasExitBanner = true, c.exitLink = "x";
                  }),
                  join({kHead, kRelease}), ""}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

TEST(FormCloseStepsTest, ASecondCloseRunsNothing) {
  Recorder recorder;
  FormCloseSteps steps(recorder.hooks());
  steps.FormClose(saverContext);
  const size_t afterFirst = recorder.events.size();
  EXPECT_TRUE(steps.done());
  steps.FormClose(saverContext);
  // Comparing the count is enough, since hooks and trace lines are only ever appended to the list.
  EXPECT_EQ(recorder.events.size(), afterFirst);
}

// The state is read only once the timers and workers have stopped: a
// transition still running when the close began has ended by then.
TEST(FormCloseStepsTest, ReadsTheStateAfterTheWorkersStopped) {
  Recorder recorder;
  FormCloseSteps steps(recorder.hooks());
  steps.FormClose([&recorder] {
    // Checked inside the callback, so the list holds just what had happened when the state was
    // asked for: the first four entries of `kHead`.
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"<stopTimers>", "<stopWorkers>", "<abort>", "<waitForTransition>"}));
    return saverContext();
  });
}

// A transition is told to stop before the close waits for it, so an end
// asked for mid-effect (SIGTERM from the host) takes one frame, not the rest
// of the effect.
TEST(FormCloseStepsTest, TheTransitionIsAbortedBeforeItIsWaitedFor) {
  bool abort = false;
  bool abortedWhenWaited = false;
  // Just the two hooks under test are set; FormClose has to reach the wait with the others left at
  // their defaults.
  FormCloseSteps::Hooks hooks;
  hooks.setTransitionAbort = [&] { abort = true; };
  hooks.waitForTransition = [&] { abortedWhenWaited = abort; };
  FormCloseSteps steps(std::move(hooks));
  steps.FormClose(saverContext);
  EXPECT_TRUE(abortedWhenWaited);
}

struct FailureCase {
  const char* name;
  bool overlaysThrow;
  bool itemsThrow;
  // The events expected between <surfaces> and the exit banner, with the error line in the place
  // where the failure was caught.
  std::vector<std::string> releaseTail;
};

class FormCloseFailureTest : public ::testing::TestWithParam<FailureCase> {};

// A failure in the overlays is caught on its own, and the release goes on with <provider>. A
// failure in the items is caught for the release as a whole. In both cases the exit banner, which
// follows the release, is still shown.
TEST_P(FormCloseFailureTest, AFailureEndsItsGroupAndTheWindowStillCloses) {
  Recorder recorder;
  recorder.overlaysThrow = GetParam().overlaysThrow;
  recorder.itemsThrow = GetParam().itemsThrow;
  FormCloseSteps steps(recorder.hooks());
  const FormCloseContext context = with(saverContext(), [](FormCloseContext& c) { c.hasExitBanner = true; });
  steps.FormClose([&context] { return context; });
  const std::vector<std::string> expected =
      join({kHead, {"Delete snd files", "<deleteSnd>", "Extradata exitlink stuff", "Freeing buffers", "<surfaces>"},
            GetParam().releaseTail, {"Displaying exit banner", "<banner>"}});
  EXPECT_EQ(recorder.events, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FormCloseFailureTest,
    ::testing::Values(FailureCase{"OverlayFailureSkipsOnlyTheOverlays", true, false,
                                  {"Err while free overlay: bad overlay", "<provider>", "<windows>", "<items>"}},
                      FailureCase{"LaterFailureEndsTheRelease", false, true,
                                  {"<overlays>", "<provider>", "<windows>", "Err while form close : bad items"}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
