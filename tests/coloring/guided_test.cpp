#include "ColoringFixture.hpp"
#include "engine/runtime/Log.hpp"

using namespace coloring_test;

namespace {
struct PathRecord {
  std::vector<int> indices;     // the numbers the path logged, in order
  std::vector<int> revealedAt;  // the last logged index when each reveal happened
  int zoomIns = 0;
};
}  // namespace

class GuidedPath : public ColoringFixture {
 protected:
  PathRecord Play(int checkpoints, float seconds) {
    eng::LogCapture log;
    Load({.checkpoints = checkpoints, .isAuto = true});
    PathRecord rec;
    int revealed = 0;
    bool zoomed = false;
    size_t seen = 0;
    for (int f = 0; f < static_cast<int>(seconds / kDt); ++f) {
      e.Tick(kDt);
      for (; seen < log.lines().size(); ++seen) {
        const auto& l = log.lines()[seen];
        if (l.level == eng::LogLevel::Info && !l.text.empty() && std::isdigit(static_cast<unsigned char>(l.text[0])))
          rec.indices.push_back(std::stoi(l.text));
      }
      int now = Cam()->currentTriggerIndex();
      for (; revealed < now; ++revealed) rec.revealedAt.push_back(rec.indices.empty() ? -1 : rec.indices.back());
      bool z = eng::Camera::main()->orthographicSize == 3;
      if (z && !zoomed) ++rec.zoomIns;
      zoomed = z;
    }
    EXPECT_EQ(log.count(eng::LogLevel::Info, "Scene loaded"), 1);  // never reloads
    EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
    return rec;
  }
};

TEST_F(GuidedPath, NineCheckpointsZoomThreeTimesAndEndWithTheWinMove) {
  PathRecord r = Play(9, 60);
  EXPECT_EQ(r.indices, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(r.zoomIns, 3);
  // Stops 2, 5 and 7 reveal triggers 0, 1 and 2; index 8 reveals trigger 3 after the win move.
  EXPECT_EQ(r.revealedAt, (std::vector<int>{2, 5, 7, 7}));
  for (int n = 0; n < 4; ++n) EXPECT_TRUE(MaskOf(n).activeSelf()) << n;
  EXPECT_EQ(eng::Camera::main()->orthographicSize, 27);
  EXPECT_EQ(Cam()->transform().position(), Cam()->startPosition());
  for (const char* hand : {"Hand0", "Hand1", "Hand2"}) EXPECT_TRUE(Obj(hand)->activeSelf()) << hand;
  EXPECT_TRUE(Obj("Hint2")->activeSelf());
  EXPECT_TRUE(Obj("Hint3")->activeSelf());
  EXPECT_FALSE(Obj("Objective2")->activeSelf());  // the guided play shows no objectives
  // Checkpoint markers are hidden in play.
  EXPECT_FALSE(Obj("CP0")->GetComponent<eng::SpriteRenderer>()->enabled());
}

TEST_F(GuidedPath, FiveCheckpointsZoomOnceAndEndAfterTheLast) {
  PathRecord r = Play(5, 40);
  EXPECT_EQ(r.indices, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(r.zoomIns, 1);
  EXPECT_EQ(r.revealedAt, (std::vector<int>{2}));
  EXPECT_FALSE(MaskOf(1).activeSelf());
  EXPECT_EQ(eng::Camera::main()->orthographicSize, 5);  // zoomed back, no win move
  EXPECT_FALSE(Obj("Hand1")->activeSelf());
  // The camera flew to the last checkpoint.
  eng::Vector3 cp = Obj("CP4")->transform().position();
  EXPECT_NEAR(Cam()->transform().position().x, cp.x, 1e-4);
  EXPECT_NEAR(Cam()->transform().position().y, cp.y, 1e-4);
}
