// The start picture, its hit test and the aim's query of landed bullets against it.
#include "scenes/startButton.h"

#include "aim/aim.h"
#include "app/common.h"
#include "platform/journal/journal.h"
#include "platform/platform.h"

namespace {

constexpr int centreX = 40000;  // pixel (400, 450)
constexpr int centreY = 45000;

}  // namespace

startButton::startButton() {
    x = centreX;
    y = centreY;
    image = LoadImageFile(imageFile, 0);
    // A picture that did not load leaves width and height 0: nothing can hit it.
    journal::QueryImageSize(image, &width, &height);
}

startButton::~startButton() {
    ReleaseImage(image, 0);
}

void startButton::draw() const {
    DrawImageCentered(x / 100, y / 100, 1.0, 0.0, image, 1, 0);
}

void startButton::hitTest(int bx, int by, int size) const {
    // The size enters in hundredths, unconverted: the test point sits 0.08 pixel up and left of
    // the landing point, which gives the hit area one column more right of the centre than left.
    const int dx = (bx - x - size) / 100;
    const int dy = (by - y - size) / 100;
    const int halfW = width / 2;
    const int halfH = height / 2;
    if (-halfW < dx && dx < halfW && -halfH < dy && dy < halfH) {
        sceneNo = sceneGame;
    }
}

void aim::landOnStartButton(const startButton& button) {
    for (const bullet& b : bullets) {
        if (b.isAlive() && b.getAge() == landAge) {
            button.hitTest(b.getX(), b.getY(), b.getSize());
        }
    }
}
