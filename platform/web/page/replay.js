// The page's recordings: every game played here is recorded in the program's own file system and
// offered on the end card as a file; a recording given as ?replay=ADDRESS, dropped onto the page
// or chosen on the card is played back instead of a game, with its verdict on the card.
import {onPress, touchScreen} from './touch.js';

// start(options) starts a game of the program with these module options added to its own.
export function makeRecordings(page, start) {
    const recordPath = '/tmp/game.zrec';
    const replayPath = '/tmp/replay.zrec';
    const pageProgram = 'zuvelo';
    const card = document.getElementById('end');
    const saveLink = document.getElementById('save-recording');
    const result = document.getElementById('replay-result');
    const banner = document.getElementById('replay-banner');
    const stop = document.getElementById('replay-stop');
    const chooser = document.getElementById('replay-file');
    const title = document.getElementById('end-title');
    const again = document.getElementById('again');
    const words = {title: title.textContent, again: again.textContent};
    let pending = null;  // {bytes, name}: the recording the next game replays
    let run = null;      // what the running program said, and how it was started
    let savedUrl = null;

    function fileStamp(date) {
        const two = (n) => String(n).padStart(2, '0');
        return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}-` +
            `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`;
    }

    // The module options of the next game: its journal's command line, the recording to replay
    // written where the program reads it, and what it says kept for the verdict.
    function options() {
        const replay = pending;
        pending = null;
        run = {replay, scores: [], said: [], escaped: false, fs: null};
        const mine = run;
        page.replaying = replay !== null;
        banner.hidden = !page.replaying;
        result.hidden = true;
        return {
            arguments: replay ? ['--replay', replayPath] : ['--record', recordPath],
            preRun: [(module) => {
                mine.fs = module.FS;
                if (replay)
                    module.FS.writeFile(replayPath, replay.bytes);
            }],
            print: (line) => {
                const score = /^score: (-?\d+)$/.exec(line);
                if (score)
                    mine.scores.push(Number(score[1]));
                console.log(line);
            },
            printErr: (line) => {
                mine.said.push(line);
                console.warn(line);
            },
        };
    }

    // The journal's lines name the program and its file; the player knows the recording by name.
    function plain(line, name) {
        return line.replace(`${pageProgram}: `, '').split(replayPath).join(name);
    }

    function verdict(status) {
        const {replay, scores, said, escaped} = run;
        const score = scores.length ? `score ${scores[scores.length - 1]}` : 'no round finished';
        if (escaped)
            return `stopped before its end (${score} so far)`;
        const told = said.filter((line) => line.includes(replayPath));
        const last = told.length ? plain(told[told.length - 1], replay.name) : '';
        if (status !== 0)
            return last || `${replay.name}: the replay failed (status ${status})`;
        return last ? `${last} (${score})` : `verified: ${score}`;
    }

    function offerRecording() {
        let bytes = null;
        try {
            bytes = run.fs && run.fs.readFile(recordPath);
        } catch (e) {
            bytes = null;  // the game ended before its first frame was recorded
        }
        saveLink.hidden = !bytes;
        run.bytes = bytes;
        if (!bytes)
            return;
        savedUrl = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
        saveLink.href = savedUrl;
        saveLink.download = `zuvelo-${fileStamp(new Date())}.zrec`;
    }

    // The card names what ended: a game of the player's, or a replay.
    function label(replayed) {
        title.textContent = replayed ? 'The replay has ended:' : words.title;
        again.textContent = replayed ? 'Play' : words.again;
    }

    function ended(status) {
        banner.hidden = true;
        label(run.replay !== null);
        if (savedUrl) {
            URL.revokeObjectURL(savedUrl);
            savedUrl = null;
        }
        if (run.replay) {
            saveLink.hidden = true;
            result.textContent = verdict(status);
            result.hidden = false;
        } else {
            offerRecording();
        }
        page.replaying = false;
    }

    function replay(bytes, name) {
        pending = {bytes: new Uint8Array(bytes), name};
        start();
    }

    function showRefusal(text) {
        label(true);
        result.textContent = text;
        result.hidden = false;
        saveLink.hidden = true;
        card.hidden = false;
    }

    async function replayAddress(address) {
        const name = decodeURIComponent(address.split('/').pop().split('?')[0]) || 'the recording';
        try {
            const response = await fetch(address);
            if (!response.ok)
                throw new Error(`${response.status} ${response.statusText}`.trim());
            replay(await response.arrayBuffer(), name);
        } catch (e) {
            showRefusal(`${name}: could not be fetched (${e.message || e})`);
        }
    }

    async function replayFile(file) {
        try {
            replay(await file.arrayBuffer(), file.name);
        } catch (e) {
            showRefusal(`${file.name}: could not be read (${e.message || e})`);
        }
    }

    addEventListener('dragover', (event) => event.preventDefault());
    addEventListener('drop', (event) => {
        event.preventDefault();
        const file = event.dataTransfer.files[0];
        if (file)
            replayFile(file);
    });
    document.getElementById('replay-choose').addEventListener('click', () => chooser.click());
    chooser.addEventListener('change', () => {
        if (chooser.files[0])
            replayFile(chooser.files[0]);
        chooser.value = '';
    });
    addEventListener('keydown', (event) => {
        if (event.key === 'Escape' && page.replaying && run)
            run.escaped = true;
    });
    // A touch screen has no Escape: the banner's Stop does what it does.
    if (touchScreen()) {
        document.getElementById('replay-how').textContent = 'Your taps play no part.';
        stop.hidden = false;
    }
    for (const type of ['pointerdown', 'mousedown'])
        stop.addEventListener(type, (event) => event.stopPropagation());
    onPress(stop, () => {
        if (!page.replaying || !run)
            return;
        run.escaped = true;
        page.input.escapePressed = true;
    });

    return {
        options,
        ended,
        // Whether the next game is a replay.
        replayNext: () => pending !== null,
        // The game that ended last: a replay or not, its scores, and its recording's bytes.
        lastGame: () => ({replay: run.replay !== null, scores: run.scores, bytes: run.bytes}),
        // The recording as the program has written it so far: whole once its journal stopped.
        recordedBytes() {
            try {
                return run.fs && run.fs.readFile(recordPath);
            } catch (e) {
                return null;
            }
        },
        // The first game: the recording the address names, if any.
        startFirst(address) {
            if (address)
                return replayAddress(address);
            start();
        },
    };
}
