// The page around the game: fetches and decodes every picture and effect before the game starts
// (its loads are immediate), takes the player's input, unlocks sound at the first press, pauses
// while the tab is hidden, keeps the table in the browser's storage, and offers another game
// when one ends; replay.js records each game and plays recordings back. window.zuveloPage is what
// the browser suite and the benchmark read.
'use strict';

(() => {
    const params = new URLSearchParams(location.search);
    const tableFolder = '/zuvelo';  // the game's working folder; it keeps HiScore.dat
    const keptFrameStarts = 8000;

    const page = {
        canvas: document.getElementById('screen'),
        // A test-only knob: the clock runs this many times faster; the game counts frames all the
        // same.
        timeScale: Math.min(Math.max(Number(params.get('timescale')) || 1, 1), 20),
        assets: {pictures: new Map(), sounds: new Map(), music: {}, broken: new Set()},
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
    window.zuveloPage = page;
    let clockStart = performance.now();
    let decoder = null;
    const musicBuffers = new Map();
    let visibleWaiters = [];
    let toldNoStorage = false;

    page.startClock = () => {
        clockStart = performance.now();
    };
    page.now = () => (performance.now() - clockStart) * page.timeScale;
    page.frameBegun = () => {
        const s = page.stats;
        s.frames++;
        if (s.firstFrameAt === null)
            s.firstFrameAt = performance.now();  // from the page's opening
    };
    // The end of a frame's wait: the game notes the start of its next frame at once.
    page.waitEnded = () => {
        const starts = page.stats.frameStarts;
        starts.push(performance.now());
        if (starts.length > keptFrameStarts)
            starts.splice(0, keptFrameStarts / 2);
    };
    page.setCursorHidden = (hidden) =>
        document.body.classList.toggle('playing', hidden && !page.replaying);
    page.whenVisible = () => new Promise((resolve) => visibleWaiters.push(resolve));
    page.runningAudio = () => (page.audio && page.audio.state === 'running' ? page.audio : null);
    page.musicBuffer = (url) => {
        if (!musicBuffers.has(url))
            musicBuffers.set(url, fetchBytes(url).then(decodeSound));
        return musicBuffers.get(url);
    };
    // What a test reads: plain values only.
    page.state = () => ({
        frames: page.stats.frames,
        sourcesStarted: page.stats.sourcesStarted,
        audio: page.audio ? page.audio.state : 'none',
        music: page.kit ? page.kit.musicPlaying() : 0,
        pictures: page.kit ? page.kit.liveImages() : [],
        hidden: document.hidden,
        games: page.stats.games,
        ended: page.stats.ended,
        status: page.stats.status,
        running: page.module !== null && !page.stats.ended,
        replaying: page.replaying,
    });

    async function fetchBytes(url) {
        const response = await fetch(url);
        if (!response.ok)
            throw new Error(`${url}: ${response.status}`);
        return response.arrayBuffer();
    }
    function decodeSound(bytes) { return decoder.decodeAudioData(bytes); }
    page.decodeSound = decodeSound;
    page.readFile = () => null;

    // A file that cannot be had or decoded is left out as broken: the game's load of it fails
    // (saying why), and the game goes on.
    async function loadPicture(path) {
        try {
            const bitmap = await createImageBitmap(new Blob([await fetchBytes(path)]));
            page.assets.pictures.set(
                path, {path, bitmap, width: bitmap.width, height: bitmap.height});
        } catch (e) {
            page.assets.broken.add(path);
        }
    }
    async function loadSound(path) {
        try {
            page.assets.sounds.set(path, await decodeSound(await fetchBytes(path)));
        } catch (e) {
            page.assets.broken.add(path);
        }
    }

    async function loadAssets() {
        const files = await (await fetch('files.json')).json();
        page.assets.music = files.music;
        // Decoding needs no running audio: an offline context does it before the first press.
        decoder = new OfflineAudioContext(2, 1, 44100);
        await Promise.all([
            ...files.pictures.map(loadPicture),
            ...files.sounds.map(loadSound),
            document.fonts.load('20px "Zuvelo Light"', '0123456789\u221e'),
        ]);
        // The pieces are decoded meanwhile, so the first one is ready by the first press.
        Object.values(files.music).forEach((url) => page.musicBuffer(url).catch(() => {}));
    }

    function noStorage(reason) {
        if (!toldNoStorage) {
            console.warn(
                `Zuvelo: the browser's storage is unavailable (${reason}); ` +
                'the score table is kept only until the page closes.');
            toldNoStorage = true;
        }
    }

    // The table's folder is kept in IndexedDB; the game's own fsync calls write it back.
    function mountTable(module) {
        const FS = module.FS;
        FS.mkdir(tableFolder);
        FS.chdir(tableFolder);
        try {
            FS.mount(FS.filesystems.IDBFS, {}, tableFolder);
        } catch (e) {
            noStorage(e.message || e);
            return;
        }
        module.addRunDependency('table');
        FS.syncfs(true, (err) => {
            if (err) {
                FS.unmount(tableFolder);
                noStorage(err.message || err);
            }
            module.removeRunDependency('table');
        });
    }

    // The page runs the game, or with ?program=kit-contract the kit's contract suite (a test
    // build's own script, given ?args), which waits for a first press so that sound can play.
    const program = params.get('program') === 'kit-contract' ?
        {script: 'kit_contract.js', factory: 'createKitContract', waitForPress: true} :
        {factory: 'createZuvelo', journaled: true};
    const recordings = program.journaled ? makeRecordings(page, startGame) : null;

    function startGame() {
        if (page.kit)
            page.kit.abandon();  // a replay asked for while a game runs takes its place
        document.getElementById('end').hidden = true;
        page.canvas.hidden = false;
        page.stats.ended = false;
        page.stats.games++;
        page.module = null;
        // Presses made while no game ran (Escape again on the card) are not the new game's.
        Object.assign(page.input, {pressed: 0, escapePressed: false});
        page.kit = makeKit(page, gameEnded);
        const args = (params.get('args') || '').split(' ').filter((a) => a !== '');
        const options = {kit: page.kit, arguments: args, preRun: [mountTable]};
        if (recordings) {
            const journal = recordings.options();
            Object.assign(options, journal, {preRun: [mountTable, ...journal.preRun]});
        }
        const kit = page.kit;
        window[program.factory](options).then((module) => {
            if (page.kit === kit)
                page.module = module;
        });
    }

    function startWhenReady() {
        if (!program.script)
            return recordings.startFirst(params.get('replay'));
        const script = document.createElement('script');
        script.src = program.script;
        script.onload = () => {
            if (program.waitForPress) {
                addEventListener('mousedown', startGame, {once: true});
            } else {
                startGame();
            }
        };
        document.body.append(script);
    }

    function gameEnded(status) {
        page.setCursorHidden(false);
        page.stats.status = status;
        page.stats.ended = true;
        if (recordings)
            recordings.ended(status);
        page.canvas.hidden = true;  // the last frame's start picture would look still playable
        document.getElementById('end').hidden = false;
    }

    function toScreen(event) {
        const box = page.canvas.getBoundingClientRect();
        page.input.x = Math.floor(((event.clientX - box.left) * page.canvas.width) / box.width);
        page.input.y = Math.floor(((event.clientY - box.top) * page.canvas.height) / box.height);
    }
    const buttonBit = (event) => [1, 4, 2][event.button] || 0;  // left, middle, right

    // Browsers let sound start only from a press: the first one makes (or resumes) the audio.
    function unlockAudio() {
        if (!page.audio) {
            page.audio = new AudioContext();
            page.audio.onstatechange = () => {
                if (page.audio.state === 'running' && page.kit)
                    page.kit.audioUnlocked();
            };
        }
        if (page.audio.state === 'suspended' && !document.hidden)
            page.audio.resume();
    }

    function tabShown() {
        if (page.audio)
            page.audio.resume();
        const waiters = visibleWaiters;
        visibleWaiters = [];
        waiters.forEach((resolve) => resolve());
    }

    function playing() { return page.kit && !page.stats.ended; }

    function listen() {
        addEventListener('mousemove', toScreen);
        addEventListener('mousedown', (event) => {
            toScreen(event);
            unlockAudio();
            if (!playing() || page.replaying)
                return;
            page.input.held |= buttonBit(event);
            page.input.pressed |= buttonBit(event);
            event.preventDefault();
        });
        addEventListener('mouseup', (event) => {
            page.input.held &= ~buttonBit(event);
        });
        addEventListener('contextmenu', (event) => {
            if (playing())
                event.preventDefault();
        });
        addEventListener('keydown', (event) => {
            unlockAudio();
            if (event.key === 'Escape') {
                page.input.escapeHeld = true;
                page.input.escapePressed = true;
            }
        });
        addEventListener('keyup', (event) => {
            if (event.key === 'Escape')
                page.input.escapeHeld = false;
        });
        addEventListener('blur', () => {
            page.input.held = 0;
            page.input.escapeHeld = false;
        });
        document.addEventListener('visibilitychange', () => {
            if (document.hidden) {
                if (page.audio)
                    page.audio.suspend();
                return;
            }
            tabShown();
        });
        document.getElementById('again').addEventListener('click', startGame);
    }

    listen();
    loadAssets().then(
        () => {
            document.getElementById('note').remove();
            startWhenReady();
        },
        (e) => {
            document.getElementById('note').textContent =
                'Zuvelo could not start: its files are missing.';
            console.error(`Zuvelo: the page's list of files could not be read (${e.message || e})`);
        });
})();
