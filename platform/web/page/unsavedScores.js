// The score table's notes in the browser's synchronous storage (localStorage): IndexedDB writes
// in the background, and a page reloaded or closed before that write ends would lose the round's
// score. Each save is noted here first and the note dropped once the write is done; the next start
// merges the notes left over. Notes are read as untrusted: a damaged one is dropped.

export function makeUnsavedScores() {
    const prefix = 'zuvelo.unsavedScores.';
    const longestNote = 300;  // characters: an id and two lists of at most five numbers
    const tableLength = 5;
    // Tells this page's notes from another tab's or an earlier visit's.
    const pageId = `${Date.now().toString(36)}.${Math.random().toString(36).slice(2, 10)}`;
    let count = 0;
    let store = null;
    try {
        store = window.localStorage;
        store.getItem(`${prefix}probe`);
    } catch (e) {
        store = null;
    }

    const isScore = (v) => Number.isInteger(v) && v >= -2147483648 && v <= 2147483647;

    // The note stored under key, or null when it is not one this page could have written.
    function noteOf(key, text) {
        if (typeof text !== 'string' || text.length > longestNote)
            return null;
        let note;
        try {
            note = JSON.parse(text);
        } catch (e) {
            return null;
        }
        if (!note || typeof note !== 'object' || !Array.isArray(note.table) ||
            !Array.isArray(note.added) || note.table.length !== tableLength ||
            note.added.length > tableLength || ![...note.table, ...note.added].every(isScore))
            return null;
        return {id: key.slice(prefix.length), table: note.table, added: note.added};
    }

    return {
        // Notes a save before it is written: the game's whole table and the scores its game added.
        // Returns the save's id, which the stored table keeps once the save is in it.
        note(table, added) {
            const id = `${pageId}.${++count}`;
            try {
                if (store)
                    store.setItem(prefix + id, JSON.stringify({table, added}));
            } catch (e) {
                // full or refused: the save is only as safe as IndexedDB's write
            }
            return id;
        },
        done(id) {
            try {
                if (store)
                    store.removeItem(prefix + id);
            } catch (e) {
                // refused: the stored table's ids keep the note from counting twice
            }
        },
        // Every note left, this page's and other tabs' among them; damaged ones are dropped at once.
        left() {
            if (!store)
                return [];
            const notes = [];
            let damaged = 0;
            try {
                const keys = [];
                for (let i = 0; i < store.length; i++) {
                    const key = store.key(i);
                    if (key && key.startsWith(prefix) && key !== `${prefix}probe`)
                        keys.push(key);
                }
                for (const key of keys) {
                    const note = noteOf(key, store.getItem(key));
                    if (note) {
                        notes.push(note);
                    } else {
                        damaged++;
                        store.removeItem(key);
                    }
                }
            } catch (e) {
                return notes;
            }
            if (damaged)
                console.warn(`Zuvelo: ${damaged} damaged note(s) of unsaved scores were dropped.`);
            return notes;
        },
    };
}
