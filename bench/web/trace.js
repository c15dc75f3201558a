// Where a page's main thread spends each 100 ms up to its first frame, from a Chromium trace of
// one load: every task the renderer's main thread ran is put to the kind of work that took most
// of it (script, compiling the program, decoding, style and layout, painting, parsing...).
'use strict';

// The trace's own names, in the words of the report; the first that matches names a task.
const kinds = [
    [/wasm|WebAssembly/i, 'program compile'],
    [/^(EvaluateScript|v8\.compile|v8\.produceCache|ParseHTML|v8\.parseOnBackground)$/,
     'script load'],
    [/^(FunctionCall|TimerFire|EventDispatch|FireAnimationFrame|v8\.callFunction|RunMicrotasks)$/,
     'script run'],
    [/Decode|ImageDecode/i, 'decode'],
    [/^(UpdateLayoutTree|Layout|RecalculateStyles|ParseAuthorStyleSheet|ScheduleStyleRecalculation)$/,
     'style, layout'],
    [/Paint|Composite|Layerize|PrePaint|Commit/i, 'paint'],
    [/^(ResourceReceivedData|ResourceFinish|ResourceReceiveResponse|ResourceSendRequest)$/,
     'network'],
    [/GC|GarbageCollection/i, 'garbage collection'],
];

// A task's kind: that of the longest work inside it that has one of the kinds above, else the
// longest work's own name.
function kindOf(inside) {
    const longest = [...inside].sort((a, b) => b.dur - a.dur);
    for (const e of longest) {
        const known = kinds.find(([pattern]) => pattern.test(e.name));
        if (known)
            return known[1];
    }
    return longest.length ? longest[0].name : 'task';
}

// events: the trace's events; firstFrame: the first frame's time from the page's opening (its
// navigationStart, which the trace marks too).
function hundreds(events, firstFrame) {
    const opened = events.filter((e) => e.name === 'navigationStart' &&
                                        /^http/.test(e.args?.data?.documentLoaderURL || ''));
    if (!opened.length)
        return ['(the trace does not mark the page\'s opening)'];
    const {ts: zero, pid} = opened[opened.length - 1];
    const mainThread = events.find((e) => e.name === 'thread_name' && e.pid === pid &&
                                          e.args.name === 'CrRendererMain');
    const onMain = events
                       .filter((e) => e.pid === pid && e.tid === mainThread.tid &&
                                    e.ph === 'X' && e.dur)
                       .sort((a, b) => a.ts - b.ts);
    const buckets = Array.from({length: Math.ceil(firstFrame / 100)}, () => new Map());
    // Tasks on one thread never overlap: what starts inside the last task is part of it.
    let task = null;
    let names = [];
    const count = () => {
        const at = task && (task.ts - zero) / 1000;
        if (task && at >= 0 && at < firstFrame) {
            const bucket = buckets[Math.floor(at / 100)];
            const kind = kindOf(names);
            bucket.set(kind, (bucket.get(kind) || 0) + task.dur / 1000);
        }
    };
    for (const e of onMain) {
        if (/RunTask$/.test(e.name) && (!task || e.ts >= task.ts + task.dur)) {
            count();
            task = e;
            names = [];
        } else if (task && e.ts < task.ts + task.dur) {
            names.push(e);
        }
    }
    count();
    return buckets.map((bucket, i) => {
        const busy = [...bucket].sort((a, b) => b[1] - a[1])
                         .map(([kind, ms]) => `${kind} ${ms.toFixed(0)}`)
                         .join(', ');
        const total = [...bucket.values()].reduce((a, b) => a + b, 0);
        return `${i * 100}-${(i + 1) * 100} ms: busy ${total.toFixed(0)} ms${
            busy ? ` (${busy})` : ''}`;
    });
}

module.exports = {hundreds};
