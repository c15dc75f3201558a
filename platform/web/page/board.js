// The world board, when the page is served by one: each game is played on a seed the board
// issued, and the end card shows the world's best beside the local five and offers to send the
// game, only at the player's word, with the board's verdict in plain words. A replay of a board
// game names its player and score. Served by anything else, the page asks nothing and shows none
// of this. The board marks every file of the page it serves with a header naming its API.

export function makeBoard(page, recordings) {
    const boardHeader = 'X-Zuvelo-Board';
    const nameKey = 'zuvelo.boardName';
    const worldLength = 10;
    const pollMs = 300;
    const longestCheckMs = 120000;
    const watchedPath = /^\/api\/games\/(\d{1,16})\/recording$/;
    const tableFile = '/zuvelo/HiScore.dat';

    const $ = (id) => document.getElementById(id);
    const section = $('board');
    const tables = $('board-tables');
    const form = $('board-form');
    const nameField = $('board-name');
    const sendButton = $('board-send');
    const verdict = $('board-verdict');
    const banner = $('replay-words');
    const bannerWords = banner.textContent;
    let api = null;         // the API's path on this origin, once a board has answered
    let game = null;        // {game, seed} of the game being played for the board
    let sendable = null;    // {game, bytes} of the finished board game the card offers to send
    let watched = null;     // {name, score, rank} of the board game being replayed
    let sending = false;

    async function detect() {
        try {
            // The page's own address, which every host serves (most likely from the cache).
            const self = await fetch(location.pathname, {cache: 'force-cache'});
            const path = self.headers.get(boardHeader);
            if (!path || !path.startsWith('/'))
                return;
            const top = await fetch(`${path}top?limit=${worldLength}`, {cache: 'no-store'});
            if (top.ok && Array.isArray(await top.json()))
                api = path;
        } catch (e) {
            // no board, or none that answers: the page plays as anywhere else
        }
    }

    // The board's JSON answer, with the status; a network failure throws.
    async function ask(path, init = {}) {
        const response = await fetch(`${api}${path}`, {cache: 'no-store', ...init});
        let body = null;
        try {
            body = await response.json();
        } catch (e) {
            body = null;
        }
        return {status: response.status, body: body || {}};
    }

    function rememberedName() {
        try {
            return localStorage.getItem(nameKey) || '';
        } catch (e) {
            return '';
        }
    }
    function rememberName(name) {
        try {
            localStorage.setItem(nameKey, name);
        } catch (e) {
            // full or refused: the name is asked again next time
        }
    }

    function say(state, text) {
        verdict.dataset.state = state;
        verdict.textContent = text;
        verdict.hidden = false;
    }

    // Each row a name and a score: a long name is cut short on a small screen, never the score.
    function fillList(list, rows) {
        list.replaceChildren(...rows.map(([name, score]) => {
            const item = document.createElement('li');
            const who = document.createElement('span');
            who.className = 'who';
            who.textContent = name;
            const points = document.createElement('span');
            points.className = 'points';
            points.textContent = String(score);
            if (name !== null)
                item.append(who, ' ');
            item.append(points);
            return item;
        }));
    }

    function localFive() {
        try {
            const bytes = page.module.FS.readFile(tableFile);
            return Array.from(new Int32Array(bytes.slice().buffer, 0, 5));
        } catch (e) {
            return null;
        }
    }

    // The score in the game's own face, as its panel shows it.
    function showScore(score) {
        const line = $('board-score');
        if (score === null)
            return line.replaceChildren();
        const number = document.createElement('span');
        number.className = 'number';
        number.textContent = String(score);
        line.replaceChildren('Your score: ', number, '.');
    }

    async function showWorld() {
        const list = $('world-top');
        try {
            const top = await ask(`top?limit=${worldLength}`);
            if (top.status !== 200 || !Array.isArray(top.body))
                throw new Error(top.body.error || `status ${top.status}`);
            fillList(list, top.body.map((e) => [e.name, e.score]));
            $('world-empty').hidden = top.body.length > 0;
        } catch (e) {
            list.replaceChildren();
            $('world-empty').hidden = false;
            $('world-empty').textContent = 'The world board does not answer just now.';
        }
    }

    async function waitForVerdict(id) {
        const end = Date.now() + longestCheckMs;
        while (Date.now() < end) {
            await new Promise((resolve) => setTimeout(resolve, pollMs));
            const {status, body} = await ask(`games/${id}`);
            if (status === 200 && body.state === 'accepted')
                return say('accepted',
                           `Accepted by the world board: score ${body.score}, rank ${body.rank}.`);
            if (status === 200 && body.state === 'refused')
                return say('refused', `Refused by the world board: ${body.reason}.`);
            if (status !== 200 || body.state !== 'checking')
                throw new Error(body.error || `status ${status}`);
        }
        throw new Error('it took too long');
    }

    function refusedOnArrival(status, error) {
        if (status === 400 || status === 429) {
            sendButton.disabled = false;  // a name to mend, or a minute to wait: send again
            return say('refused', `Not sent: ${error}.`);
        }
        const lost = status >= 500 || status === 410 || status === 404;
        say(lost ? 'failed' : 'refused',
            `Refused by the world board: ${error}.` +
                (lost ? ' The recording is still yours: save it below.' : ''));
    }

    async function send(event) {
        event.preventDefault();
        const name = nameField.value.trim() === '' ? '' : nameField.value;
        if (!sendable || sending)
            return;
        if (name === '') {
            nameField.focus();
            return say('refused', 'Write the name to show on the board first.');
        }
        rememberName(name);
        sending = true;
        sendButton.disabled = true;
        say('checking', 'Sending your game to the world board…');
        const id = sendable.game;
        try {
            const {status, body} = await ask(
                `games/${id}/recording?name=${encodeURIComponent(name)}`,
                {method: 'POST', body: sendable.bytes,
                 headers: {'Content-Type': 'application/octet-stream'}});
            if (status !== 202)
                return refusedOnArrival(status, body.error || `status ${status}`);
            say('checking', 'The world board is checking your game by playing it again…');
            await waitForVerdict(id);
            sendable = null;
            await showWorld();
        } catch (e) {
            sendButton.disabled = false;
            say('failed',
                'Your game could not be sent: the world board cannot be reached. ' +
                    'Its recording is kept: save it below, or try again.');
        } finally {
            sending = false;
        }
    }

    form.addEventListener('submit', send);
    // Keys typed into the name are the name's, not the page's (M would mute).
    nameField.addEventListener('keydown', (event) => event.stopPropagation());

    const ready = detect();

    return {
        ready,
        // The game's extra arguments: the seed of a game the board issues, when there is a board.
        async gameArgs() {
            game = null;
            if (!api)
                return [];
            try {
                const {status, body} = await ask('games', {method: 'POST'});
                if (status === 200 && Number.isInteger(body.seed) && body.game) {
                    game = {game: body.game, seed: body.seed};
                    return ['--board-seed', String(body.seed)];
                }
            } catch (e) {
                // the board is down: this game counts only here
            }
            return [];
        },
        // Before a replay of ADDRESS: a board game's player and score, for the banner and card.
        async watching(address) {
            watched = null;
            banner.textContent = bannerWords;
            const match = address && api && watchedPath.exec(address);
            if (!match)
                return;
            try {
                const {status, body} = await ask(`games/${match[1]}`);
                if (status === 200 && body.state === 'accepted') {
                    watched = body;
                    banner.textContent =
                        `${body.name}'s game on the world board, score ${body.score}.`;
                }
            } catch (e) {
                // watched without the name: the replay itself still says what it proves
            }
        },
        // The program has ended: the card shows the boards, and what it may send.
        ended(last) {
            if (!api)
                return;
            banner.textContent = bannerWords;
            if (last.replay) {
                section.hidden = true;
                tables.hidden = true;
                if (watched)
                    $('end-title').textContent = `The replay of ${watched.name}'s game ` +
                        `(score ${watched.score}, rank ${watched.rank}) has ended:`;
                watched = null;
                return;
            }
            const five = localFive();
            $('local-five-box').hidden = !five;
            fillList($('local-five'), (five || []).map((score) => [null, score]));
            sendable = game && last.bytes && last.scores.length === 1 ?
                {game: game.game, bytes: last.bytes} :
                null;
            game = null;
            showScore(sendable ? last.scores[0] : null);
            form.hidden = !sendable;
            sendButton.disabled = false;
            verdict.hidden = true;
            section.hidden = false;
            tables.hidden = false;
            showWorld();
            if (sendable) {
                nameField.value = nameField.value || rememberedName();
                // Once the card is shown, which follows at once.
                queueMicrotask(() => (nameField.value ? sendButton : nameField).focus());
            }
        },
    };
}
