// The player's choices of the page (mute, colour marks, the how-to card seen), kept in the
// browser's storage for the page's address; a browser without storage keeps them until the page
// closes.

export function makeSettings() {
    const kept = new Map();
    const key = (name) => `zuvelo.${name}`;
    let store = null;
    try {
        store = window.localStorage;
        store.getItem(key('probe'));
    } catch (e) {
        store = null;
    }
    return {
        get(name) {
            if (kept.has(name))
                return kept.get(name);
            try {
                return store ? store.getItem(key(name)) === '1' : false;
            } catch (e) {
                return false;
            }
        },
        set(name, on) {
            kept.set(name, on);
            try {
                if (store)
                    store.setItem(key(name), on ? '1' : '0');
            } catch (e) {
                // full or refused: the choice lasts until the page closes
            }
        },
    };
}
