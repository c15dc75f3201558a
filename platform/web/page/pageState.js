// The page object every part of the page shares (the kit, the controls, the recordings, the
// board): the game's clock, the input it reads, the holds that keep it waiting (a hidden tab, the
// pause card, the how-to card), the sound unlocked at the first press, and what a test reads.
import {makeMute} from './mute.js';

const keptFrameStarts = 8000;

// settings keeps the player's choices (the mute among them); storage, the score table.
export function makePage(params, settings, storage) {
    const page = {
        canvas: document.getElementById('screen'),
        // A test-only knob: the clock runs this many times faster; the game counts frames all the
        // same.
        timeScale: Math.min(Math.max(Number(params.get('timescale')) || 1, 1), 20),
        assets: {
            pictures: new Map(),
            sounds: new Map(),
            music: {},
            broken: new Set(),
            arriving: new Map(),  // path: a promise kept when the file is in (or broken)
        },
        input: {x: 0, y: 0, held: 0, pressed: 0, escapeHeld: false, escapePressed: false},
        stats: {
            frames: 0,
            frameStarts: [],
            firstFrameAt: null,
            sourcesStarted: 0,
            games: 0,
            ended: false,
        },
        audio: null,
        kit: null,
        module: null,
        replaying: false,  // a recording plays: the player's mouse is not the game's
    };
    addClock(page, storage);
    addFirstFrame(page);
    const pauses = addHolds(page);
    page.mute = makeMute(page, settings);
    page.audioOutput = (audio) => page.mute.output(audio);
    page.runningAudio = () => (page.audio && page.audio.state === 'running' ? page.audio : null);
    page.readFile = () => null;
    page.tableRead = () => storage.tableRead();  // what a test of the table waits for
    // The switch's setting, which a game starts with (the controls may not be up yet).
    page.gameArgs = () => (settings.get('colourMarks') ? ['--colour-marks'] : []);
    page.playing = () => page.kit && !page.stats.ended;
    page.setCursorHidden = (hidden) =>
        document.body.classList.toggle('playing', hidden && !page.replaying);
    page.toScreen = (event) => {
        const box = page.canvas.getBoundingClientRect();
        page.input.x = Math.floor(((event.clientX - box.left) * page.canvas.width) / box.width);
        page.input.y = Math.floor(((event.clientY - box.top) * page.canvas.height) / box.height);
    };
    addState(page, pauses);
    return page;
}

function addClock(page, storage) {
    let clockStart = performance.now();
    page.startClock = () => {
        clockStart = performance.now();
    };
    page.now = () => (performance.now() - clockStart) * page.timeScale;
    page.frameBegun = () => {
        const s = page.stats;
        s.frames++;
        if (s.firstFrameAt === null) {
            s.firstFrameAt = performance.now();  // from the page's opening
            performance.mark('zuvelo:first-frame');
            page.firstFrameBegun();
        }
    };
    // The end of a frame's wait: the game notes the start of its next frame at once.
    page.waitEnded = () => {
        storage.saveIfWritten();  // the table is stored as soon as the game has written it
        const starts = page.stats.frameStarts;
        starts.push(performance.now());
        if (starts.length > keptFrameStarts)
            starts.splice(0, keptFrameStarts / 2);
    };
}

// page.afterFirstFrame: kept once the game's first frame is on the screen. The other scenes'
// files and the music wait for it, so that the frame gets the line and the CPU to itself; it is
// also kept after a few seconds without one, so that a game that cannot start (or a hidden tab)
// does not hold them back for ever.
const firstFrameLongestWaitMs = 10000;
function addFirstFrame(page) {
    let shown;
    page.afterFirstFrame = new Promise((resolve) => { shown = resolve; });
    // The frame is begun here and shown once the program hands the page back to the browser.
    page.firstFrameBegun = () => setTimeout(shown, 0);
    setTimeout(shown, firstFrameLongestWaitMs);
}

// The game waits, as in a hidden tab, while the tab is hidden or the page holds it; sound is
// held with it, and unlocked by the first press, since browsers let it start only from one.
function addHolds(page) {
    let visibleWaiters = [];
    const pauses = new Set();  // why the game is held besides a hidden tab: 'pause', 'howTo'
    function goOnIfFree() {
        if (page.held())
            return;
        if (page.audio)
            page.audio.resume();
        const waiters = visibleWaiters;
        visibleWaiters = [];
        waiters.forEach((resolve) => resolve());
    }
    page.whenVisible = () => new Promise((resolve) => visibleWaiters.push(resolve));
    page.held = () => document.hidden || pauses.size > 0;
    page.pauseFor = (reason, on) => {
        if (on === pauses.has(reason))
            return;
        if (on)
            pauses.add(reason);
        else
            pauses.delete(reason);
        if (page.audio && page.held())
            page.audio.suspend();
        goOnIfFree();
    };
    page.unlockAudio = () => {
        if (!page.audio) {
            page.audio = new AudioContext();
            page.audio.onstatechange = () => {
                if (page.audio.state === 'running' && page.kit)
                    page.kit.audioUnlocked();
            };
        }
        if (page.audio.state === 'suspended' && !page.held())
            page.audio.resume();
    };
    document.addEventListener('visibilitychange', () => {
        if (!document.hidden)
            goOnIfFree();
        else if (page.audio)
            page.audio.suspend();
    });
    return pauses;
}

// What a test reads: plain values only.
function addState(page, pauses) {
    page.state = () => ({
        frames: page.stats.frames,
        sourcesStarted: page.stats.sourcesStarted,
        audio: page.audio ? page.audio.state : 'none',
        music: page.kit ? page.kit.musicPlaying() : 0,
        pictures: page.kit ? page.kit.liveImages() : [],
        arriving: page.assets.arriving.size,  // the page's files still on their way
        hidden: document.hidden,
        games: page.stats.games,
        ended: page.stats.ended,
        status: page.stats.status,
        message: page.stats.message || null,
        running: page.module !== null && !page.stats.ended,
        paused: [...pauses],
        muted: page.mute.muted(),
        replaying: page.replaying,
    });
}
