// The page around the game: fetches and decodes the title's pictures and effects before the game
// starts and the rest while the title plays, takes the player's input, unlocks sound at the first
// press, pauses while the tab is hidden or the player asks (controls.js), keeps the table in the
// browser's storage (storage.js), says what went wrong when the game cannot start or stops on an
// error (notice.js), and offers another game when one ends; replay.js records each game and plays
// recordings back; board.js plays for the world board that serves the page, if one does.
// window.zuveloPage is what the browser suite and the benchmark read.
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
    window.zuveloPage = page;
    let clockStart = performance.now();
    let decoder = null;
    const musicBuffers = new Map();
    let visibleWaiters = [];
    const pauses = new Set();  // why the game is held besides a hidden tab: 'pause', 'howTo'
    const settings = makeSettings();
    const storage = makeStorage(page, tableFolder);
    const notice = makeNotice(page);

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
        storage.saveIfWritten();  // the table is stored as soon as the game has written it
        const starts = page.stats.frameStarts;
        starts.push(performance.now());
        if (starts.length > keptFrameStarts)
            starts.splice(0, keptFrameStarts / 2);
    };
    page.setCursorHidden = (hidden) =>
        document.body.classList.toggle('playing', hidden && !page.replaying);
    page.whenVisible = () => new Promise((resolve) => visibleWaiters.push(resolve));
    // The game waits, as in a hidden tab, while the tab is hidden or the page holds it.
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
    page.mute = makeMute(page, settings);
    page.audioOutput = (audio) => page.mute.output(audio);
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
        message: page.stats.message || null,
        running: page.module !== null && !page.stats.ended,
        paused: [...pauses],
        muted: page.mute.muted(),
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
    async function loadSound(path, url) {
        try {
            page.assets.sounds.set(path, await decodeSound(await fetchBytes(url)));
        } catch (e) {
            page.assets.broken.add(path);
        }
    }

    // The program starts while the files its title loads are on their way (files.json lists them
    // first), and its loads wait for them; the rest follow once those are in, while the title
    // plays. A load of a file still on its way waits for it.
    async function loadAssets() {
        const files = await (await fetch('files.json')).json();
        page.assets.music = files.music;
        // Decoding needs no running audio: an offline context does it before the first press.
        decoder = new OfflineAudioContext(2, 1, 44100);
        const load = (path) => (path in files.sounds ? loadSound(path, files.sounds[path]) :
                                                       loadPicture(path));
        const arrive = (path, when) => {
            const done = when.then(() => load(path)).then(() => page.assets.arriving.delete(path));
            page.assets.arriving.set(path, done);
            return done;
        };
        const first = new Set(files.first);
        let laterMayStart;
        const laterStart = new Promise((resolve) => { laterMayStart = resolve; });
        const firstIn = Promise.all(files.first.map((path) => arrive(path, Promise.resolve())));
        [...files.pictures, ...Object.keys(files.sounds)]
            .filter((path) => !first.has(path))
            .forEach((path) => arrive(path, laterStart));
        // The title's music next, so it is ready by the first press, then everything else; not
        // before the program is in, which the first frame needs more.
        const programIn = compiled ? compiled.catch(() => {}) : null;
        Promise.all([firstIn, programIn]).then(() => {
            const titleMusic = files.music[files.firstMusic];
            return titleMusic && page.musicBuffer(titleMusic).catch(() => {});
        }).then(() => {
            laterMayStart();
            Object.values(files.music).forEach((url) => page.musicBuffer(url).catch(() => {}));
        });
        // The face is measured when the game makes its fonts: it must be in before the program.
        await document.fonts.load('20px "Zuvelo Light"', '0123456789\u221e');
    }

    // The page runs the game, or with ?program=kit-contract the kit's contract suite (a test
    // build's own script, given ?args), which waits for a first press so that sound can play.
    const program = params.get('program') === 'kit-contract' ?
        {script: 'kit_contract.js', factory: 'createKitContract', waitForPress: true} :
        {factory: 'createZuvelo', journaled: true};
    // The game's program is fetched and compiled beside the title's files (index.html starts its
    // fetch), and every game made from the one compiled module.
    const compiled = program.journaled ? compileProgram('zuvelo.wasm') : null;
    const recordings = program.journaled ? makeRecordings(page, startGame) : null;
    const board = recordings ? makeBoard(page, recordings) : null;
    let starts = 0;

    // A game for a board waits for its seed; a later start asked for meanwhile takes its place.
    function startGame() {
        const mine = ++starts;
        const extra =
            board && !recordings.replayNext() ? board.gameArgs() : Promise.resolve([]);
        extra.then((boardArgs) => mine === starts && launchGame(boardArgs));
    }

    function compileProgram(url) {
        const fromBytes = () => fetchBytes(url).then((bytes) => WebAssembly.compile(bytes));
        // Streaming needs the host to serve it as application/wasm, which not every host does.
        const done = WebAssembly.compileStreaming ?
            WebAssembly.compileStreaming(fetch(url)).catch(fromBytes) :
            fromBytes();
        done.catch(() => {});  // said when a game starts
        return done;
    }
    // Emscripten's hook for a program made from a module of the page's own.
    function instantiate(imports, receive) {
        compiled.then((module) => WebAssembly.instantiate(module, imports)
                                      .then((instance) => receive(instance, module)))
            .catch((e) => notice.startFailed(e));
        return {};
    }

    function launchGame(boardArgs) {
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
        args.push(...(page.gameArgs ? page.gameArgs() : []), ...boardArgs);
        const factory = window[program.factory];
        if (typeof factory !== 'function')
            return notice.startFailed(new Error('its program did not load'));
        const options = {
            kit: page.kit,
            arguments: args,
            preRun: [storage.attach],
            onAbort: (what) => notice.failed(what),
        };
        if (compiled)
            options.instantiateWasm = instantiate;
        if (recordings) {
            // The journal's own print and printErr keep what the program says for the verdict.
            const journal = recordings.options();
            options.arguments = [...journal.arguments, ...args];
            options.preRun = [storage.attach, ...journal.preRun];
            Object.assign(options, {print: journal.print, printErr: journal.printErr});
        }
        const kit = page.kit;
        factory(options).then((module) => {
            if (page.kit === kit)
                page.module = module;
        }, (e) => notice.startFailed(e));
    }

    function startWhenReady() {
        if (!program.script) {
            const address = params.get('replay');
            return board.watching(address).then(() => recordings.startFirst(address));
        }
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
        // A replay's own end (a verdict of 1 or 2) is the replay's result, not a crash.
        const wasReplay = page.replaying;
        if (recordings) {
            recordings.ended(status);
            board.ended(recordings.lastGame());
        }
        if (status !== 0 && !program.script && !wasReplay)
            return notice.crashed(new Error(`the game ended with status ${status}`));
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
        if (page.audio.state === 'suspended' && !page.held())
            page.audio.resume();
    }
    page.unlockAudio = unlockAudio;

    function goOnIfFree() {
        if (page.held())
            return;
        if (page.audio)
            page.audio.resume();
        const waiters = visibleWaiters;
        visibleWaiters = [];
        waiters.forEach((resolve) => resolve());
    }

    function playing() { return page.kit && !page.stats.ended; }
    page.playing = playing;
    page.toScreen = toScreen;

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
            goOnIfFree();
        });
        document.getElementById('again').addEventListener('click', startGame);
    }

    listen();
    if (!program.script)
        makePageControls(page, settings);
    storage.listen();
    notice.listen(playing);
    Promise.all([loadAssets(), board && board.ready]).then(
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
