// The games the page runs: the game's program (or, with ?program=kit-contract, the kit's contract
// suite), compiled once beside the title's files and started again for every game, a recording's
// replay or a board's game in its place, and the end card or the notice when one ends.
import {makeBoard} from './board.js';
import {fetchBytes} from './files.js';
import {makeKit} from './kit.js';
import {makeRecordings} from './replay.js';

// storage keeps the score table, notice says what went wrong; the result's start() starts a
// game (the end card's "Play again"), whenReady() the first once the page's files are in.
export function makeGames(page, params, {storage, notice}) {
    // The kit's contract suite is a test build's own script, given ?args, which waits for a first
    // press so that sound can play.
    const program = params.get('program') === 'kit-contract' ?
        {script: 'kit_contract.js', factory: 'createKitContract', waitForPress: true} :
        {factory: 'createZuvelo', journaled: true};
    const games = {page, params, program, storage, notice, starts: 0};
    // The game's program is fetched and compiled beside the title's files (index.html starts its
    // fetch), and every game made from the one compiled module.
    games.compiled = program.journaled ? compileProgram('zuvelo.wasm') : null;
    games.start = () => startGame(games);
    games.recordings = program.journaled ? makeRecordings(page, games.start) : null;
    games.board = games.recordings ? makeBoard(page, games.recordings) : null;
    games.whenReady = () => startWhenReady(games);
    return games;
}

// A game for a board waits for its seed; a later start asked for meanwhile takes its place.
function startGame(games) {
    const mine = ++games.starts;
    const {board, recordings} = games;
    const extra = board && !recordings.replayNext() ? board.gameArgs() : Promise.resolve([]);
    extra.then((boardArgs) => mine === games.starts && launchGame(games, boardArgs));
}

function compileProgram(url) {
    const fromBytes = () => fetchBytes(url).then((bytes) => WebAssembly.compile(bytes));
    // Streaming needs the host to serve it as application/wasm, which not every host does.
    // index.html preloads the program as the page opens: this fetch takes up that download.
    const streamed = WebAssembly.compileStreaming && WebAssembly.compileStreaming(fetch(url));
    const done = streamed ? streamed.catch(fromBytes) : fromBytes();
    done.then(() => performance.mark('zuvelo:compiled'), () => {});  // said when a game starts
    return done;
}

// Emscripten's hook for a program made from a module of the page's own.
function instantiateWith(games) {
    return (imports, receive) => {
        games.compiled
            .then((module) => WebAssembly.instantiate(module, imports).then((instance) => {
                performance.mark('zuvelo:instantiated');
                receive(instance, module);
            }))
            .catch((e) => games.notice.startFailed(e));
        return {};
    };
}

function launchGame(games, boardArgs) {
    const {page, notice, storage, recordings} = games;
    performance.mark('zuvelo:launch');
    if (page.kit)
        page.kit.abandon();  // a replay asked for while a game runs takes its place
    document.getElementById('end').hidden = true;
    page.canvas.hidden = false;
    page.stats.ended = false;
    page.stats.games++;
    page.module = null;
    // Presses made while no game ran (Escape again on the card) are not the new game's.
    Object.assign(page.input, {pressed: 0, escapePressed: false});
    page.kit = makeKit(page, (status) => gameEnded(games, status));
    const args = (games.params.get('args') || '').split(' ').filter((a) => a !== '');
    args.push(...(games.program.journaled ? page.gameArgs() : []), ...boardArgs);
    const factory = window[games.program.factory];  // the emscripten glue's, beside this script
    if (typeof factory !== 'function')
        return notice.startFailed(new Error('its program did not load'));
    const options = {
        kit: page.kit,
        arguments: args,
        preRun: [storage.attach],
        onAbort: (what) => notice.failed(what),
    };
    if (games.compiled)
        options.instantiateWasm = instantiateWith(games);
    if (games.board) {
        options.roundSeed = games.board.roundSeed;  // webRoundSeed's answer
        options.roundRecorded = games.board.roundRecorded;  // and webRoundRecorded's call
    }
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

function startWhenReady(games) {
    const {program, board, recordings} = games;
    if (!program.script) {
        const address = games.params.get('replay');
        return board.watching(address).then(() => recordings.startFirst(address));
    }
    const script = document.createElement('script');
    script.src = program.script;
    script.onload = () => {
        if (program.waitForPress) {
            addEventListener('mousedown', games.start, {once: true});
        } else {
            games.start();
        }
    };
    document.body.append(script);
}

function gameEnded(games, status) {
    const {page, program, recordings} = games;
    page.setCursorHidden(false);
    page.stats.status = status;
    page.stats.ended = true;
    // A replay's own end (a verdict of 1 or 2) is the replay's result, not a crash.
    const wasReplay = page.replaying;
    if (recordings) {
        recordings.ended(status);
        games.board.ended(recordings.lastGame());
    }
    if (status !== 0 && !program.script && !wasReplay)
        return games.notice.crashed(new Error(`the game ended with status ${status}`));
    page.canvas.hidden = true;  // the last frame's start picture would look still playable
    document.getElementById('end').hidden = false;
}
