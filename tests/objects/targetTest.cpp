// Targets: velocity from the angle, the inclusive bounds, drawing of each shape, the hit tests
// with their points, repainting, and complete deletion through target*.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/common.h"
#include "objects/target.h"
#include "tests/support/callLog.h"
#include "tests/support/gameFixture.h"

namespace {

using testing_support::callsNow;

// Opens the protected state of any shape to the tests.
template <class shape>
class probe : public shape {
  public:
    using shape::shape;
    int posX() const { return this->x; }
    int posY() const { return this->y; }
    int velX() const { return this->vx; }
    int velY() const { return this->vy; }
    void place(int x, int y) {
        this->x = x;
        this->y = y;
    }
};

class targetTest : public testing_support::gameTest {
  protected:
    targetTest() : gameTest(false) {}
    void SetUp() override {
        gameTest::SetUp();
        loadShared();       // the cue colours
        hitMarkImage = 77;  // any handle: the log shows which picture was asked for
    }
};

struct velocityCase {
    int angle;
    int speed;
    int vx;
    int vy;
};

TEST_F(targetTest, velocityIsTruncatedTowardZeroFromTheAngle) {
    const velocityCase cases[] = {
        {0, 2, 200, 0},     {90, 3, 0, -300},     {180, 2, -200, 0},   {270, 4, 0, 400},
        {45, 2, 141, -141}, {135, 3, -212, -212}, {225, 2, -141, 141},
    };
    for (const velocityCase& c : cases) {
        SCOPED_TRACE("angle " + std::to_string(c.angle));
        probe<target> t(-40, 300, 1, c.speed, c.angle);
        EXPECT_EQ(t.posX(), -4000);
        EXPECT_EQ(t.posY(), 30000);
        EXPECT_EQ(t.velX(), c.vx);
        EXPECT_EQ(t.velY(), c.vy);
        EXPECT_TRUE(t.isAlive());
        EXPECT_FALSE(t.isHit());
        EXPECT_EQ(t.getColorType(), 1);
    }
}

struct boundsCase {
    int angle;  // speed 2 along one axis
    int startX;
    int startY;
    bool alive;  // after one update
};

TEST_F(targetTest, boundsAreInclusiveOnEverySide) {
    const boundsCase cases[] = {
        {0, 73800, 30000, true},   {0, 73801, 30000, false},    // x reaches 74000 / 74001
        {180, -5800, 30000, true}, {180, -5801, 30000, false},  // -6000 / -6001
        {90, 40000, 6200, true},   {90, 40000, 6199, false},    // y 6000 / 5999
        {270, 40000, 65800, true}, {270, 40000, 65801, false},  // y 66000 / 66001
    };
    for (const boundsCase& c : cases) {
        SCOPED_TRACE("angle " + std::to_string(c.angle) + " from " + std::to_string(c.startX) +
                     "," + std::to_string(c.startY));
        probe<target> t(0, 0, 2, 2, c.angle);
        t.place(c.startX, c.startY);
        t.update();
        EXPECT_EQ(t.isAlive(), c.alive);
    }
}

TEST_F(targetTest, aTargetPastItsBoundStaysDeadEvenBackInside) {
    probe<target> t(0, 0, 1, 2, 0);
    t.place(74000, 30000);
    t.update();
    ASSERT_FALSE(t.isAlive());
    t.place(40000, 30000);
    t.update();
    EXPECT_FALSE(t.isAlive());
}

// Makes one object of each class at (400, 300) with the given colour type and angle.
struct shapeKind {
    std::string name;
    int points;
    std::function<std::unique_ptr<target>(int colorType, int angle)> make;
};

template <class shape>
shapeKind kind(const std::string& name, int points) {
    return {name, points, [](int colorType, int angle) {
                return std::make_unique<shape>(400, 300, colorType, 2, angle);
            }};
}

const shapeKind allKinds[] = {kind<target>("target", 1), kind<targetCircle>("circle", 1),
                              kind<targetSquare>("square", 2), kind<targetTriangle>("triangle", 4)};

TEST_F(targetTest, aHitAddsTheShapesPointsAndMarksTheTarget) {
    for (const shapeKind& k : allKinds) {
        SCOPED_TRACE(k.name);
        score = 10;
        auto t = k.make(1, 0);
        EXPECT_FALSE(t->hitTest(40000 + 5000, 30000, 8));  // 50 pixels off: a miss for all
        EXPECT_EQ(score, 10);
        EXPECT_FALSE(t->isHit());
        EXPECT_TRUE(t->hitTest(40000, 30000, 8));
        EXPECT_EQ(score, 10 + k.points);
        EXPECT_TRUE(t->isHit());
        // The test itself never refuses a hit target: the landing rules keep it from scoring.
        EXPECT_TRUE(t->hitTest(40000, 30000, 8));
        EXPECT_EQ(score, 10 + 2 * k.points);
    }
}

struct hitCase {
    int bx;  // bullet offset from the centre, hundredths of a pixel
    int by;
    bool hits;
};

void expectHits(target& t, const hitCase* begin, const hitCase* end) {
    for (const hitCase* c = begin; c != end; ++c) {
        SCOPED_TRACE("offset " + std::to_string(c->bx) + "," + std::to_string(c->by));
        EXPECT_EQ(t.hitTest(40000 + c->bx, 30000 + c->by, 8), c->hits);
    }
}

TEST_F(targetTest, circleHitsInsideTheSumOfTheTwoSquares) {
    const hitCase cases[] = {
        {3100, 0, true},     // 961 < 964
        {3100, 300, false},  // 970
        {3199, 0, true},     // counts as 31 pixels
        {-3199, 0, true},    // -31, not -32: truncated toward zero
        {3200, 0, false},   {0, -3199, true}, {2200, 2100, true}, {2300, 2200, false},
    };
    for (const shapeKind& k : {allKinds[0], allKinds[1]}) {
        SCOPED_TRACE(k.name);
        auto t = k.make(1, 0);
        expectHits(*t, std::begin(cases), std::end(cases));
    }
}

TEST_F(targetTest, squareHitsInsideTheStrictBox) {
    const hitCase cases[] =
        {
            {3700, 0, true},    {-3700, 0, true}, {3800, 0, false}, {-3800, 0, false},
            {0, 3700, true},    {0, -3700, true}, {0, 3800, false}, {0, -3800, false},
            {3700, 3700, true},  // the corner of the box, far outside any circle
            {3899, 0, false},   {-3799, 0, true},
        };
    probe<targetSquare> t(400, 300, 1, 2, 0);
    expectHits(t, std::begin(cases), std::end(cases));
}

TEST_F(targetTest, triangleCoversTheLineThroughItsCentreFrom30LeftTo17Right) {
    // Angle 0: the first vertex lies 30 pixels left of the centre. The centre circle reaches 17
    // to either side (289 <= 289), the halfway circle -18..-25, the three-quarter circle -26..-30.
    probe<targetTriangle> t(400, 300, 1, 2, 0);
    for (int dx = -40; dx <= 30; ++dx) {
        SCOPED_TRACE("dx " + std::to_string(dx));
        EXPECT_EQ(t.hitTest(40000 + dx * 100, 30000, 8), dx >= -30 && dx <= 17);
    }
}

TEST_F(targetTest, triangleTestUsesTheTruncatedVertices) {
    // cos 120 x 30 truncates to -14 but cos 240 x 30 to -15, so the three-quarter circles toward
    // the second and third vertices sit at x 10 and 11: mirror images of each other they are not.
    const hitCase cases[] = {
        {1800, -1800, true},
        {1900, -1800, false},  // toward vertex 1 (120 degrees)
        {1900, 1800, true},
        {2000, 1800, false},  // toward vertex 2 (240 degrees)
    };
    probe<targetTriangle> t(400, 300, 1, 2, 0);
    expectHits(t, std::begin(cases), std::end(cases));
}

TEST_F(targetTest, eachShapeDrawsItselfAtItsTruncatedPosition) {
    probe<target> disc(0, 0, 1, 2, 0);
    disc.place(-150, 30099);  // drawn at pixel -1, 300: truncation toward zero
    disc.draw();
    probe<targetSquare> square(400, 300, 2, 2, 0);
    square.draw();
    probe<targetTriangle> triangle(400, 300, 3, 2, 0);
    triangle.draw();
    probe<targetTriangle> upward(400, 300, 3, 2, 90);
    upward.draw();

    const auto discs = callsNow("DrawDisc");
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_EQ(discs[0].args, (std::vector<double>{-1, 300, 30, double(RGBColor(210, 30, 30)), 1}));
    const auto squares = callsNow("DrawRectangle");
    ASSERT_EQ(squares.size(), 1u);
    EXPECT_EQ(squares[0].args,
              (std::vector<double>{370, 270, 430, 330, double(RGBColor(30, 210, 30)), 1}));
    const auto tris = callsNow("DrawTri");
    ASSERT_EQ(tris.size(), 2u);
    const double blue = RGBColor(30, 30, 210);
    EXPECT_EQ(tris[0].args, (std::vector<double>{370, 300, 414, 275, 415, 325, blue, 1}));
    EXPECT_EQ(tris[1].args[0], 400);  // angle 90: the first vertex 30 pixels above the centre
    EXPECT_EQ(tris[1].args[1], 270);
    EXPECT_TRUE(callsNow("DrawImageCentered").empty());  // nothing hit, no mark
}

TEST_F(targetTest, aHitTargetShowsTheMarkOverItsCueColour) {
    probe<targetSquare> t(400, 300, 1, 2, 0);
    t.hitTest(40000, 30000, 8);
    t.paintCueColor(3);
    t.draw();
    const auto& calls = headless::currentFrameCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "DrawRectangle");
    EXPECT_EQ(calls[0].args[4], double(cueColors[3]));
    EXPECT_EQ(calls[1].name, "DrawImageCentered");
    EXPECT_EQ(calls[1].args, (std::vector<double>{400, 300, 1.0, 0.0, 77, 1, 0}));
}

TEST_F(targetTest, colourChangesOnlyForKnownCuesAndTypes) {
    probe<target> t(400, 300, 2, 2, 0);
    const double green = RGBColor(30, 210, 30);
    const struct {
        std::function<void()> change;
        double expected;
    } steps[] = {
        {[&] { t.paintCueColor(6); }, green},
        {[&] { t.paintCueColor(-1); }, green},
        {[&] { t.paintCueColor(0); }, double(cueColors[0])},
        {[&] { t.setColorByType(4); }, double(cueColors[0])},
        {[&] { t.setColorByType(3); }, double(RGBColor(30, 30, 210))},
    };
    for (const auto& step : steps) {
        step.change();
        t.draw();
        EXPECT_EQ(callsNow("DrawDisc").back().args[3], step.expected);
    }
}

// Counts its own destructions, so deletion through target* can be seen to run it.
template <class shape>
class counted : public shape {
  public:
    explicit counted(int& destroyed) : shape(400, 300, 1, 2, 0), destroyed(destroyed) {}
    ~counted() override { ++destroyed; }

  private:
    int& destroyed;
};

TEST_F(targetTest, deletionThroughTheBasePointerIsCompleteForEveryShape) {
    int destroyed = 0;
    std::unique_ptr<target> slots[] = {
        std::make_unique<counted<target>>(destroyed),
        std::make_unique<counted<targetCircle>>(destroyed),
        std::make_unique<counted<targetSquare>>(destroyed),
        std::make_unique<counted<targetTriangle>>(destroyed),
    };
    for (auto& slot : slots) {
        slot.reset();
    }
    EXPECT_EQ(destroyed, 4);
}

}  // namespace
