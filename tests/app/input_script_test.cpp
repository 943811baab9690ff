/*
 * Runs the input-script parser and the command-line parser on literal text and compares what they
 * return with expected values. The script parser gives back either a list of events or an empty
 * result plus an error string. The option parser also sets an exit code and writes its messages to
 * a stream passed in. Good input is checked field by field, while bad input goes through tables of
 * text and expected message. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/runner/InputScript.hpp"
#include "app/runner/Options.hpp"

using colorgame::InputEvent;

namespace {

// The tap at 2.5 s is written first but must come out sixth, after the events at 0, 0.1, 0.2 and
// the two at 1 s. Those two keep the order they have in the file.
TEST(InputScript, ReadsEventsCommentsAndNamedTargetsInTimeOrder) {
  std::string err;
  auto s = colorgame::ParseInputScript(R"(# opening
2.5 tap @Trigger0   # the house
0   down 10 20
0.1 move 15.5 20
0.2 up 15.5 20

1 key A
1 key Left Shift
3 keydown Up
4.5 keyup up
)",
                                       "play.txt", &err);
  ASSERT_TRUE(s) << err;
  ASSERT_EQ(s->events.size(), 8u);
  const auto& e = s->events;
  EXPECT_EQ(e[0].kind, InputEvent::Kind::Down);
  EXPECT_FLOAT_EQ(e[0].y, 20);
  EXPECT_FLOAT_EQ(e[1].x, 15.5f);
  EXPECT_EQ(e[3].key, "a");
  // A key name may hold a space: the rest of the line is the name, in lower case.
  EXPECT_EQ(e[4].key, "left shift");
  EXPECT_EQ(e[5].kind, InputEvent::Kind::Tap);
  EXPECT_EQ(e[5].target, "Trigger0");
  EXPECT_EQ(e[5].line, 2);
  EXPECT_EQ(e[6].kind, InputEvent::Kind::KeyDown);
  EXPECT_EQ(e[6].key, "up");
  EXPECT_EQ(e[7].kind, InputEvent::Kind::KeyUp);
  EXPECT_EQ(e[7].key, "up");
}

TEST(InputScript, TheOtherMouseButtonsAndTheWheel) {
  std::string err;
  auto s = colorgame::ParseInputScript("0 rdown 10 20\n0.1 rmove 30 20\n0.2 rup 30 20\n0.3 mdown @Box\n0.4 mup 1 2\n"
                                       "0.5 wheel -1.5\n",
                                       "s.txt", &err);
  ASSERT_TRUE(s) << err;
  // Each pair is a kind and its button: 1 for the r events, 2 for the m events. A move carries no
  // button, so rmove gives a plain Move with 0.
  const std::pair<InputEvent::Kind, int> want[] = {
      {InputEvent::Kind::ButtonDown, 1}, {InputEvent::Kind::Move, 0},     {InputEvent::Kind::ButtonUp, 1},
      {InputEvent::Kind::ButtonDown, 2}, {InputEvent::Kind::ButtonUp, 2}, {InputEvent::Kind::Wheel, 0},
  };
  ASSERT_EQ(s->events.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(s->events[i].kind, want[i].first) << i;
    EXPECT_EQ(s->events[i].button, want[i].second) << i;
  }
  EXPECT_FLOAT_EQ(s->events[1].x, 30);
  EXPECT_EQ(s->events[3].target, "Box");
  EXPECT_FLOAT_EQ(s->events[5].wheel, -1.5f);
}

TEST(InputScript, BadLinesNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"1 tap 10 20\nsoon tap 1 2\n", "s.txt:2: 'soon' is not a time"},
      {"-1 tap 1 2\n", "s.txt:1: '-1' is not a time"},
      {"1\n", "s.txt:1: expected an event"},
      {"1 jump 1 2\n", "s.txt:1: unknown event 'jump'"},
      {"# ok\n1 tap 10\n", "s.txt:2: 'tap' needs X Y"},
      {"1 down x y\n", "s.txt:1: 'down' needs X Y in pixels or @NAME, got 'x y'"},
      {"1 tap @\n", "s.txt:1: 'tap' needs X Y"},
      {"1 key\n", "s.txt:1: 'key' needs a key name"},
      {"1 keydown\n", "s.txt:1: 'keydown' needs a key name"},
      {"nan tap 1 2\n", "s.txt:1: 'nan' is not a time"},
      {"1 move 1e300 5\n", "s.txt:1: 'move' X Y must lie within 1000000 pixels"},
      {"1 tap 5 -2e6\n", "s.txt:1: 'tap' X Y must lie within"},
      {"1 safe-area 0 0 1e300 10\n", "s.txt:1: 'safe-area' needs X Y W H"},
      {"1 key a\n2 key spcae\n", "s.txt:2: unknown key 'spcae'"},
      {"1 wheel\n", "s.txt:1: 'wheel' needs DY"},
      {"1 wheel up\n", "s.txt:1: 'wheel' needs DY"},
      {"1 rdown 5\n", "s.txt:1: 'rdown' needs X Y"},
      {"1 rdown#1 5 5\n", "s.txt:1: only pointer events"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(colorgame::ParseInputScript(c.text, "s.txt", &err)) << c.text;
    // With position 0, rfind matches at the very start only, so the file and line must lead the
    // message. Text after the expected part is ignored, which lets an entry stop early.
    EXPECT_EQ(err.rfind(c.error, 0), 0u) << "got: " << err;
  }
}

TEST(Options, CommandLineValuesAreCheckedWithAClearMessage) {
  struct Case {
    std::vector<const char*> args;
    int code;
    const char* message;  // in the error output; empty for a good line
  };
  const Case cases[] = {
      {{"--headless", "--size", "360x640", "--screenshot", "1.5:a.png", "--screenshot", "3:b.png"}, -1, ""},
      {{"--size", "720"}, 2, "--size '720': expected WxH"},
      {{"--size", "0x100"}, 2, "expected WxH"},
      {{"--screenshot", "shot.png"}, 2, "expected SECONDS:PATH.png"},
      {{"--screenshot", "2:shot.jpg"}, 2, "expected SECONDS:PATH.png"},
      {{"--dt", "0"}, 2, "--dt must be from 0.0001 to 1"},
      // Huge --seconds or tiny --dt used to overflow the frame count: 0 frames, exit 0.
      {{"--dt", "1e-300"}, 2, "--dt must be from 0.0001 to 1"},
      {{"--dt", "nan"}, 2, "--dt must be from 0.0001 to 1"},
      {{"--seconds", "1e300"}, 2, "--seconds must be from 0 to 1000000"},
      {{"--seconds", "inf"}, 2, "--seconds must be from 0 to 1000000"},
      {{"--seconds", "-1"}, 2, "--seconds must be from 0 to 1000000"},
      {{"--frames", "-3"}, 2, "--frames must be 0 or more"},
      {{"--screenshot-every", "0:dir"}, 2, "whole number"},
      {{"--screenshot-every", "1e20:dir"}, 2, "whole number from 1 to"},
      {{"--screenshot-every", "nan:dir"}, 2, "whole number from 1 to"},
      // X + W and Y + H near INT_MAX overflowed an int sum.
      {{"--device", "720x1280:2147483647,0,2147483647,10"}, 2, "the safe area must lie inside the screen"},
      {{"--device", "720x1280:0,2147483600,10,2147483600"}, 2, "the safe area must lie inside the screen"},
      {{"--device", "720x1280:10,0,2147483647,10"}, 2, "the safe area must lie inside the screen"},
      {{"--size", "8193x100"}, 2, "from 16 to 8192"},
      {{"--bogus"}, 2, "--bogus"},
      {{"--frames", "many"}, 2, "--frames"},
      {{"--scene"}, 2, "--scene"},
      {{"--headless", "extra"}, 2, "extra"},
      {{"--help"}, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"colorgame"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::ostringstream out, err;
    int code = -1;
    auto o = colorgame::ParseOptions(static_cast<int>(argv.size()), argv.data(), out, err, &code);
    // Reads the first argument, so a case with an empty list would break here.
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(code, c.code);
    // Options come back only when the run should go on; --help succeeds with code 0 yet yields
    // none.
    EXPECT_EQ(o.has_value(), c.code == -1);
    // An empty message is found in any string, so this checks nothing for the good line and
    // --help.
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    if (c.code > 0) {
      EXPECT_EQ(err.str().rfind("colorgame: ", 0), 0u) << err.str();
    }
    // Only the first case yields options, so these values are its own; another good case would
    // need its own expectations.
    if (o) {
      EXPECT_EQ(o->width, 360);
      ASSERT_EQ(o->screenshots.size(), 2u);
      EXPECT_DOUBLE_EQ(o->screenshots[0].seconds, 1.5);
      EXPECT_EQ(o->screenshots[1].path, "b.png");
    }
  }
}

}  // namespace
