// The world board, when the page is served by one: the board's seed is asked for as the player
// starts a round, the round's recording goes to the board the moment the round ends, and the end
// card asks for the name to show it under, with the board's verdict in plain words. A replay of a
// board game names its player and score. Served by anything else, the page asks nothing and shows
// none of this. The board marks every file of the page it serves with a header naming its API.

export function makeBoard(page, recordings) {
    const boardHeader = 'X-Zuvelo-Board';
    const nameKey = 'zuvelo.boardName';
    const keysKey = 'zuvelo.boardNameKeys';  // each name's key, as the board gave it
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
    let game = null;        // {game, seed, token} the board issued for the round being played
    let asking = null;      // the request for it, while it is under way; false once answered
    let sendable = null;    // {game, token, bytes, delivery} of the round sent as it ended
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

    function keptKeys() {
        try {
            const keys = JSON.parse(localStorage.getItem(keysKey) || '{}');
            return keys && typeof keys === 'object' ? keys : {};
        } catch (e) {
            return {};
        }
    }
    function keepKey(name, key) {
        try {
            localStorage.setItem(keysKey, JSON.stringify({...keptKeys(), [name]: key}));
        } catch (e) {
            // refused: the name is this browser's only until the page is left
        }
    }

    // The name's key: kept from before, or claimed now. Null, with the reason said, when the
    // board refuses the name; a network failure throws.
    async function keyFor(name) {
        const kept = keptKeys()[name];
        if (typeof kept === 'string' && kept)
            return kept;
        const {status, body} = await ask(`names?name=${encodeURIComponent(name)}`,
                                         {method: 'POST'});
        if (status === 201 && typeof body.key === 'string') {
            keepKey(name, body.key);
            return body.key;
        }
        sendButton.disabled = false;
        say('refused', status === 409 ?
            'That name, or one that looks the same, is another player\'s: choose another.' :
            `Not sent: ${body.error || `status ${status}`}.`);
        return null;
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

    // The round's recording, as it ended: taken (true), refused (its reason said) or not
    // delivered (false), in which case naming the game sends it again with the name.
    async function deliver(round, name = null, key = null) {
        const query = name === null ? '' : `?name=${encodeURIComponent(name)}`;
        const headers = {'Content-Type': 'application/octet-stream',
                         'Authorization': `Bearer ${round.token}`};
        if (key)
            headers['Zuvelo-Name-Key'] = key;
        try {
            const {status, body} = await ask(`games/${round.game}/recording${query}`,
                                             {method: 'POST', body: round.bytes, headers});
            if (status === 202)
                return true;
            return {status, error: body.error || `status ${status}`};
        } catch (e) {
            return false;
        }
    }

    // Puts the game on the board under the name: sends it again with the name when the board
    // did not take it as the round ended, else names the game it holds. True once done; else the card says why.
    async function nameRound(name, key) {
        let taken = await sendable.delivery;
        if (taken !== true)
            taken = await deliver(sendable, name, key);
        else {
            const {status, body} = await ask(
                `games/${sendable.game}/name?name=${encodeURIComponent(name)}`,
                {method: 'POST', headers: {'Authorization': `Bearer ${sendable.token}`,
                                           'Zuvelo-Name-Key': key}});
            taken = status === 200 || {status, error: body.error || `status ${status}`};
        }
        if (taken === false)
            throw new Error('the board cannot be reached');
        if (taken !== true)
            refusedOnArrival(taken.status, taken.error);
        return taken === true;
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
        say('checking', 'Naming your game on the world board…');
        try {
            const key = await keyFor(name);
            if (key === null || !(await nameRound(name, key)))
                return;
            say('checking', 'The world board is checking your game by playing it again…');
            await waitForVerdict(sendable.game);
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

    // Asks the board for the round's game; none when it does not give one.
    async function issue() {
        try {
            const {status, body} = await ask('games', {method: 'POST'});
            if (status === 200 && Number.isInteger(body.seed) && body.game &&
                typeof body.token === 'string')
                game = {game: body.game, seed: body.seed, token: body.token};
        } catch (e) {
            // the board is down: this round counts only here
        }
        asking = false;
    }

    // What the card says of the round sent as it ended, while it waits for a name.
    async function showDelivery() {
        const round = sendable;
        const taken = await round.delivery;
        if (round !== sendable || sending || taken === true)
            return;
        if (taken === false)
            return say('failed', 'The world board cannot be reached just now: give a name ' +
                                     'to try again, or save the recording below.');
        form.hidden = true;
        refusedOnArrival(taken.status, taken.error);
    }

    form.addEventListener('submit', send);
    // Keys typed into the name are the name's, not the page's (M would mute).
    nameField.addEventListener('keydown', (event) => event.stopPropagation());

    const ready = detect();

    return {
        ready,
        // The game's extra arguments: --board when there is a board, for a game of one round
        // whose seed the program asks for as the round begins (roundSeed).
        async gameArgs() {
            game = null;
            asking = null;
            return api ? ['--board'] : [];
        },
        // The program's question, each frame as the round starts, for the round's seed: -2
        // while the board is asked (the first question asks it), -1 for none, else the seed.
        // Only the board's own answer gives a seed, never the page's address.
        roundSeed() {
            if (game) {
                game.given = true;  // the round plays it: its recording is the board's
                return game.seed;
            }
            if (asking === null && api)
                asking = issue();
            return asking ? -2 : -1;
        },
        // The round for the board is recorded whole: it goes to the board now, whatever the
        // player does next, and is named once the player gives a name.
        roundRecorded() {
            const bytes = game?.given && recordings.recordedBytes();
            if (!bytes)
                return;
            sendable = {game: game.game, token: game.token, bytes};
            sendable.delivery = deliver(sendable);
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
            if (sendable && (sendable.game !== game?.game || last.scores.length !== 1))
                sendable = null;
            game = null;
            showScore(sendable ? last.scores[0] : null);
            form.hidden = !sendable;
            sendButton.disabled = false;
            verdict.hidden = true;
            section.hidden = false;
            tables.hidden = false;
            showWorld();
            if (sendable) {
                say('checking', 'Sent to the world board, which is checking it: give the name ' +
                                    'to show it under.');
                showDelivery();
                nameField.value = nameField.value || rememberedName();
                // Once the card is shown, which follows at once.
                queueMicrotask(() => (nameField.value ? sendButton : nameField).focus());
            }
        },
    };
}
