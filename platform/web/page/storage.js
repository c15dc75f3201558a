// The page's score table in the browser's storage (IndexedDB). The game reads and writes
// HiScore.dat in its own files; this gives it the stored table before it starts, and stores the
// table again whenever the game has written it, as soon as it can and when the page goes away.
// What is stored is taken as untrusted: an entry that is not a whole table is replaced. Another
// tab may have stored scores meanwhile, so a save reads the stored table again and merges into it
// only the scores this game added. Each save is noted synchronously first (unsavedScores.js), so
// one the page went away before storing is merged at the next start; the stored entry keeps the
// ids of the latest saves in it, so none counts twice. A storage that does not open in time is
// done without, saying so on the page.
import {makeUnsavedScores} from './unsavedScores.js';

export function makeStorage(folder) {
    const file = `${folder}/HiScore.dat`;
    const database = folder;  // the names the page's earlier builds kept the table under
    const version = 21;
    const objects = 'FILE_DATA';
    const tableBytes = 20;
    const fileMode = 0o100644;
    const openTimeoutMs = 3000;
    const keptSaveIds = 64;  // far more saves than can be made between two starts of the page
    let db = null;
    let opening = null;
    let module = null;  // the running game's program
    let told = false;
    let known = null;   // the table in the game's file as this page last put or saw it
    let seenAt = null;  // the game's file as last seen: its node and time, new at every save
    let saving = Promise.resolve();
    let early = null;  // the first game's read of the table, begun as the page starts
    let attached = Promise.resolve();  // the running game's read of it
    const unsaved = makeUnsavedScores();

    function unavailable(reason) {
        if (told)
            return;
        told = true;
        console.warn(
            `Zuvelo: the browser's storage is unavailable (${reason}); ` +
            'the score table is kept only until the page closes.');
        const note = document.createElement('div');
        note.id = 'storage-note';
        note.textContent = 'Scores are not kept: the browser\u2019s storage is unavailable.';
        note.style.cssText = 'position:absolute;left:0;right:0;bottom:0;padding:4px;' +
            'color:#ccc;background:#000;text-align:center;font:14px sans-serif';
        document.body.append(note);
    }

    // The database, or null: one that does not answer within the timeout, or that another tab
    // holds open at an older version, is done without.
    function open() {
        return new Promise((resolve) => {
            const give = (result, reason) => {
                clearTimeout(timer);
                if (!result)
                    unavailable(reason);
                resolve(result);
            };
            const timer = setTimeout(() => give(null, 'it did not answer'), openTimeoutMs);
            let request;
            try {
                request = indexedDB.open(database, version);
            } catch (e) {
                return give(null, e.message || e);
            }
            request.onupgradeneeded = () => {
                if (!request.result.objectStoreNames.contains(objects))
                    request.result.createObjectStore(objects);
            };
            request.onblocked = () => give(null, 'another tab holds an older version open');
            request.onerror = () => give(null, request.error ? request.error.message : 'error');
            request.onsuccess = () => {
                const opened = request.result;
                // Another tab's newer page must not wait for this one.
                opened.onversionchange = () => opened.close();
                give(opened);
            };
        });
    }

    // The five scores of a stored entry, or null when it is not a whole table.
    function tableOf(entry) {
        const contents = entry && typeof entry === 'object' && !Array.isArray(entry) ?
            entry.contents :
            null;
        const bytes = contents instanceof ArrayBuffer ? new Uint8Array(contents) : contents;
        if (!(bytes instanceof Uint8Array) || bytes.length !== tableBytes)
            return null;
        const view = new DataView(bytes.buffer, bytes.byteOffset, tableBytes);
        return Array.from({length: 5}, (_, i) => view.getInt32(i * 4, true));
    }
    function bytesOf(table) {
        const bytes = new Uint8Array(tableBytes);
        const view = new DataView(bytes.buffer);
        table.forEach((v, i) => view.setInt32(i * 4, v, true));
        return bytes;
    }

    // The stored table in one transaction, and with change's answer a new one written in the
    // same: the stored entry is read again at every save. change(stored, savedIds) gives null or
    // {table, ids}, the ids of the saves the new table takes in. A bad entry reads as none.
    // Resolves to the table stored at the end.
    function withStored(mode, change) {
        return new Promise((resolve, reject) => {
            const tx = db.transaction(objects, mode);
            const store = tx.objectStore(objects);
            const got = store.get(file);
            got.onsuccess = () => {
                const entry = got.result;
                const stored = tableOf(entry);
                if (entry !== undefined && !stored)
                    console.warn('Zuvelo: the stored score table was damaged; it is replaced.');
                const savedIds = stored && Array.isArray(entry.saves) ?
                    entry.saves.filter((id) => typeof id === 'string') :
                    [];
                const next = change(stored, [...savedIds]);
                if (next) {
                    store.put({
                        timestamp: new Date(),
                        mode: fileMode,
                        contents: bytesOf(next.table),
                        saves: [...savedIds, ...next.ids].slice(-keptSaveIds),
                    }, file);
                } else if (entry !== undefined && !stored && mode === 'readwrite') {
                    store.delete(file);
                }
                tx.oncomplete = () => resolve(next ? next.table : stored);
            };
            tx.onerror = () => reject(tx.error);
            tx.onabort = () => reject(tx.error);
        });
    }

    const ranked = (table, scores) => [...table, ...scores].sort((a, b) => b - a).slice(0, 5);

    // A save into the stored table: the game's whole table when none is stored, else only the
    // scores its game added. Nothing when the table already holds it.
    function mergeSave(stored, savedIds, {id, table, added}) {
        if (savedIds.includes(id))
            return stored;
        savedIds.push(id);
        return stored ? ranked(stored, added) : table;
    }

    // A change for withStored taking in saves not in the stored table yet: this page's, or at a
    // start those noted by pages that went away before storing them.
    function mergeSaves(saves) {
        return (stored, savedIds) => {
            const before = savedIds.length;
            const table = saves.reduce((t, save) => mergeSave(t, savedIds, save), stored);
            return savedIds.length > before ? {table, ids: savedIds.slice(before)} : null;
        };
    }

    // The game's file as it stands: a save makes a new one, so its node and time tell a new save
    // from the last one seen without reading it.
    function gameFileStamp() {
        try {
            const stat = module.FS.stat(file);
            return `${stat.ino} ${stat.mtime.getTime()}`;
        } catch (e) {
            return null;
        }
    }

    // Scores in the game's table that were not in the table it started from.
    function added(table, from) {
        const left = [...(from || [])];
        return table.filter((v) => {
            const at = left.indexOf(v);
            if (at < 0)
                return true;
            left.splice(at, 1);
            return false;
        });
    }

    // Stores the game's table when it has written it since the last look.
    function saveIfWritten() {
        if (!db || !module)
            return saving;
        const stamp = gameFileStamp();
        if (stamp === null || stamp === seenAt)
            return saving;
        seenAt = stamp;
        const table = tableOf({contents: module.FS.readFile(file)});
        if (!table)
            return saving;
        const fresh = added(table, known);
        known = table;
        // Noted before anything else: the page may go away before the write below ends.
        const save = {id: unsaved.note(table, fresh), table, added: fresh};
        saving = saving.then(() => withStored('readwrite', mergeSaves([save])))
                     .then(() => unsaved.done(save.id))
                     .catch((e) => unavailable(e.message || e));
        return saving;
    }

    const hasStorage = () => typeof indexedDB !== 'undefined' && indexedDB;

    // The stored table, the saves of pages that went away before storing them merged in first;
    // null without a storage.
    function readStored() {
        opening = opening || open();
        return opening.then((opened) => {
            db = opened;
            if (!db)
                return null;
            // Only read, unless there are saves to merge: a read is quicker to have.
            const notes = unsaved.left();
            const mode = notes.length ? 'readwrite' : 'readonly';
            return withStored(mode, mergeSaves(notes)).then((stored) => {
                notes.forEach((note) => unsaved.done(note.id));
                return stored;
            });
        });
    }

    return {
        // As the page starts: the storage is opened and read once `after` is kept (the first
        // frame is shown), the first game's table coming from this read. The game needs it only
        // when a round ends; opening it costs the page's start more than the read itself.
        prepare(after) {
            if (!hasStorage())
                return;
            early = after.then(readStored);
            early.catch(() => {});  // said when the game takes it
        },
        // Before the program runs: its folder, and the stored table put into it as soon as it
        // is read. The program does not wait for it: the game reads its table only when a round
        // ends, and a slow storage would hold back its first frame. Should the game have written
        // its own table first, that one stays, and its scores are merged into the stored table
        // as any save's are.
        attach(program) {
            module = program;
            known = null;
            seenAt = null;
            const FS = module.FS;
            FS.mkdir(folder);
            FS.chdir(folder);
            if (!hasStorage())
                return unavailable('the browser has none');
            const reading = early || readStored();
            early = null;
            attached = reading
                           .then((stored) => {
                               if (stored && module === program && gameFileStamp() === null) {
                                   FS.writeFile(file, bytesOf(stored));
                                   known = stored;
                                   seenAt = gameFileStamp();
                               }
                           })
                           .catch((e) => unavailable(e.message || e))
                           .finally(() => performance.mark('zuvelo:table'));
        },
        // Kept once the running game's folder has the stored table, or the storage has failed.
        tableRead: () => attached,
        saveIfWritten,
        // A table written in the last moments before the page goes away is noted at once.
        listen() {
            addEventListener('pagehide', saveIfWritten);
            document.addEventListener('visibilitychange', () => {
                if (document.hidden)
                    saveIfWritten();
            });
        },
    };
}
