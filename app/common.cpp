// The program-wide variables and the shared pictures and colours made at start-up.
#include "app/common.h"

int sceneNo = sceneTitle;
int score = 0;
int frameStartTime = 0;

int hitMarkImage = -1;
int countImages[4] = {-1, -1, -1, -1};
int scoreScreenImage = -1;
int crowdImage = -1;
int frameImage = -1;
Color cueColors[6] = {};

void drawOverScreen(int image) {
    DrawImageFourCorners(0, 0, screenWidth, 0, screenWidth, screenHeight, 0, screenHeight, image,
                         1);
}

void drawFrameImage() {
    drawOverScreen(frameImage);
}

namespace {

struct sharedPicture {
    int* handle;
    const char* file;
};

// In the order they are loaded.
const sharedPicture sharedPictures[] = {
    {&hitMarkImage, "./pic/right.png"},        {&countImages[1], "./pic/1.png"},
    {&countImages[2], "./pic/2.png"},          {&countImages[3], "./pic/3.png"},
    {&scoreScreenImage, "./pic/scoreScr.png"}, {&crowdImage, "./pic/char.png"},
    {&frameImage, "./pic/back.png"},
};

}  // namespace

void commonImageFiles(std::vector<const char*>& files) {
    for (const sharedPicture& p : sharedPictures) {
        files.push_back(p.file);
    }
}

void loadCommonResources() {
    for (const sharedPicture& p : sharedPictures) {
        *p.handle = LoadImageFile(p.file, 0);
    }

    // Light and dark of red, green and blue: cue c asks for shade c % 2 + 1 on colour c / 2 + 1.
    cueColors[0] = RGBColor(255, 150, 150);
    cueColors[1] = RGBColor(100, 20, 20);
    cueColors[2] = RGBColor(130, 255, 130);
    cueColors[3] = RGBColor(20, 100, 20);
    cueColors[4] = RGBColor(150, 150, 255);
    cueColors[5] = RGBColor(20, 20, 100);
}
