// The page around the game, and the one script index.html loads beside the program's own (the
// build bundles the rest into it): pageState.js holds what every part shares; files.js fetches
// and decodes the title's pictures and effects before the game starts and the rest while the
// title plays; input.js and touch.js take the player's input; controls.js pauses while the player
// asks; storage.js keeps the table in the browser's storage; notice.js says what went wrong when
// the game cannot start or stops on an error; games.js starts each game and offers another when
// one ends; replay.js records each game and plays recordings back; board.js plays for the world
// board that serves the page, if one does.
// window.zuveloPage, the page object, is the one name the page sets for others: the browser suite
// and the benchmark read the game's state through it.
import {makePageControls} from './controls.js';
import {askEarly, makeFiles} from './files.js';
import {makeGames} from './games.js';
import {listenForInput} from './input.js';
import {makeNotice} from './notice.js';
import {makePage} from './pageState.js';
import {makeSettings} from './settings.js';
import {makeStorage} from './storage.js';

// The page's performance marks ("zuvelo:...") time its start: bench/web-first-frame reads them.
performance.mark('zuvelo:scripts');
const tableFolder = '/zuvelo';  // the game's working folder; it keeps HiScore.dat

// This script runs as soon as it is in (index.html loads it async), so that the files and the
// program's compile start while the program's glue is still on its way; only the document must
// be read first, which it nearly always is by then.
if (document.readyState === 'loading')
    document.addEventListener('readystatechange', start, {once: true});
else
    start();

function start() {
    askEarly();
    const params = new URLSearchParams(location.search);
    const settings = makeSettings();
    const storage = makeStorage(tableFolder);
    const page = makePage(params, settings, storage);
    storage.prepare(page.afterFirstFrame);
    window.zuveloPage = page;
    const notice = makeNotice(page);
    const files = makeFiles(page);
    const games = makeGames(page, params, {storage, notice});

    listenForInput(page);
    document.getElementById('again').addEventListener('click', games.start);
    // The buttons and the cards behind them cost a slow phone a good part of a second of
    // layout: they wait for the title's first frame, which they would otherwise hold back, or
    // for the end card, which a recording refused before any frame shows alone.
    if (!games.program.script)
        Promise.race([page.afterFirstFrame, endCardShown()])
            .then(() => makePageControls(page, settings));
    storage.listen();
    notice.listen(page.playing);
    if (games.board)
        games.board.ready.then(() => performance.mark('zuvelo:board'));
    Promise.all([files.load(), games.board && games.board.ready, programGlue()])
        .then(
            () => {
                document.getElementById('note').remove();
                games.whenReady();
            },
            (e) => {
                document.getElementById('note').textContent =
                    'Zuvelo could not start: its files are missing.';
                console.error(
                    `Zuvelo: the page's list of files could not be read (${e.message || e})`);
            });
}

function endCardShown() {
    const end = document.getElementById('end');
    return new Promise((resolve) => {
        const shown = new MutationObserver(() => {
            if (!end.hidden) {
                shown.disconnect();
                resolve();
            }
        });
        shown.observe(end, {attributes: true, attributeFilter: ['hidden']});
    });
}

// Kept once the program's glue (a deferred script, run before DOMContentLoaded) has run, or
// failed to: a game started before would find no program to make.
function programGlue() {
    if (document.readyState === 'complete' || typeof window.createZuvelo === 'function')
        return Promise.resolve();
    return new Promise(
        (resolve) => document.addEventListener('DOMContentLoaded', resolve, {once: true}));
}
