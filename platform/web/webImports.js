// The web kit's JavaScript imports: each hands its call to the page's kit (Module.kit, made by
// page/kit.js), reading strings and writing results in the module's memory on the way.
// emscripten takes library entries written as plain functions only. A call that may sleep always
// goes through handleSleep, deciding inside whether to sleep: when the program is resumed the call
// is made again, and must then take handleSleep's path whatever the page's state has become.
// A program that calls exit (a replay refusing the game, say) ends through the page's kit as a
// return from main does.
mergeInto(LibraryManager.library, {
    // The program resumed from a wait may exit: its ExitStatus is the end of the program, not an
    // error for the promise that woke it.
    $webWake: function(wakeUp, value) {
        try {
            wakeUp(value);
        } catch (e) {
            if (!(e instanceof ExitStatus))
                throw e;
        }
    },
    // quit_ is also called when main first unwinds into a wait (the runtime stays alive): only a
    // call made while no wait is pending is the program's exit.
    $webExit__postset: 'webExit();',
    $webExit: function() {
        const quit = quit_;
        quit_ = (status, toThrow) => {
            if (!Asyncify.currData)
                Module.kit.gameEnded(status);
            quit(status, toThrow);
        };
    },

    // The kit reads the files the program made itself (and any not fetched by the page) from the
    // program's own file system.
    webInit__deps: ['$FS', '$webExit'],
    webInit: function(w, h) {
        return Module.kit.init(w, h, function(path) {
            try {
                return FS.readFile(path);
            } catch (e) {
                return null;
            }
        });
    },
    webEnd: function() { Module.kit.end(); },
    webSetCaption: function(text) { Module.kit.setCaption(UTF8ToString(text)); },
    webSetCursorVisible: function(show) { Module.kit.setCursorVisible(show); },
    webYieldIfDue__deps: ['$webWake'],
    webYieldIfDue: function() {
        Asyncify.handleSleep((wakeUp) => {
            if (!Module.kit.yieldDue())
                return wakeUp();
            Module.kit.yieldNow().then(() => webWake(wakeUp));
        });
    },
    webWaitWhileHidden__deps: ['$webWake'],
    webWaitWhileHidden: function() {
        Asyncify.handleSleep((wakeUp) => {
            if (!Module.kit.hidden())
                return wakeUp();
            Module.kit.whenVisible().then(() => webWake(wakeUp));
        });
    },
    webSleepUntil__deps: ['$webWake'],
    webSleepUntil: function(ms) {
        Asyncify.handleSleep((wakeUp) => Module.kit.sleepUntil(ms).then(() => webWake(wakeUp)));
    },
    webNowMs: function() { return Module.kit.now(); },
    webMousePos: function(x, y) {
        const at = Module.kit.mousePos();
        HEAP32[x >> 2] = at[0];
        HEAP32[y >> 2] = at[1];
    },
    webTakeButtons: function() { return Module.kit.takeButtons(); },
    webTakeKey: function(code) { return Module.kit.takeKey(code); },
    webGameEnded: function(status) { Module.kit.gameEnded(status); },
    // The page's own answer (board.js), given among the program's options; none without one.
    webRoundSeed: function() { return Module.roundSeed ? Module.roundSeed() : -1; },
    webRoundRecorded: function() {
        if (Module.roundRecorded)
            Module.roundRecorded();
    },

    // A load is immediate for a file the page fetched; one from the program's file system is
    // decoded by the browser, which takes a moment.
    webLoadImage__deps: ['$webWake'],
    webLoadImage: function(file, maxSide) {
        const path = UTF8ToString(file);
        return Asyncify.handleSleep((wakeUp) => {
            const got = Module.kit.loadImage(path, maxSide);
            return typeof got === 'number' ? wakeUp(got) : got.then((v) => webWake(wakeUp, v));
        });
    },
    webImageSize: function(image, w, h) {
        const size = Module.kit.imageSize(image);
        if (!size)
            return -1;
        HEAP32[w >> 2] = size[0];
        HEAP32[h >> 2] = size[1];
        return 0;
    },
    webReleaseImage: function(image) { return Module.kit.releaseImage(image); },
    webReleaseAllImages: function() { Module.kit.releaseAllImages(); },
    webClear: function() { Module.kit.clear(); },
    webRect: function(x, y, w, h, color, fill) { Module.kit.rect(x, y, w, h, color, fill); },
    webDisc: function(x, y, r, color, fill) { Module.kit.disc(x, y, r, color, fill); },
    webTri: function(
        x1, y1, x2, y2, x3, y3, color,
        fill) { Module.kit.tri(x1, y1, x2, y2, x3, y3, color, fill); },
    webImageCentered: function(
        cx, cy, w, h, angle, image, trans,
        flip) { return Module.kit.imageCentered(cx, cy, w, h, angle, image, trans, flip); },
    webImageCorners: function(corners, image, trans) {
        const c = Array.from(HEAP32.subarray(corners >> 2, (corners >> 2) + 8));
        return Module.kit.imageCorners(c, image, trans);
    },

    webCreateFont: function(
        cellHeight, maxFonts) { return Module.kit.createFont(cellHeight, maxFonts); },
    webReleaseFont: function(font) { return Module.kit.releaseFont(font); },
    webText: function(
        x, y, text, color, font) { return Module.kit.text(x, y, UTF8ToString(text), color, font); },

    webLoadSound__deps: ['$webWake'],
    webLoadSound: function(file, buffers) {
        const path = UTF8ToString(file);
        return Asyncify.handleSleep((wakeUp) => {
            const got = Module.kit.loadSound(path, buffers);
            return typeof got === 'number' ? wakeUp(got) : got.then((v) => webWake(wakeUp, v));
        });
    },
    webSoundVolume: function(sound, gain) { return Module.kit.soundVolume(sound, gain); },
    webStartSound: function(sound) { return Module.kit.startSound(sound); },
    webSoundPlaying: function(sound) { return Module.kit.soundPlaying(sound); },
    webHaltSound: function(sound) { return Module.kit.haltSound(sound); },
    webReleaseSound: function(sound) { return Module.kit.releaseSound(sound); },
    webReleaseAllSounds: function() { Module.kit.releaseAllSounds(); },
    webStartMusic: function(file) { return Module.kit.startMusic(UTF8ToString(file)); },
    webMusicPlaying: function() { return Module.kit.musicPlaying(); },
    webMusicFailed: function() { return Module.kit.musicFailed(); },
    webHaltMusic: function() { Module.kit.haltMusic(); },
});
