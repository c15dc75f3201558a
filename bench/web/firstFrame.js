// The page's first frame beside its floor (bench/web/first-frame-floor.html), both served by one
// loopback server over Chromium's emulated 9 Mbit/s line with 40 ms of latency, page and floor in
// turn, each in a fresh browser context: prints every load, both medians and their ratio, and
// where the page's time went (its performance marks and when its files were in).
// Usage: node bench/web/firstFrame.js [--cpu-throttle N] [--runs N] [--local] [--trace] [--web DIR]
// --web serves another build of the page than build/web (an earlier one, say), the floor beside it.
// --trace adds one traced load of each and says where each 100 ms of their main thread went
// (tracing slows a load: those loads are not counted).
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const {repo, launch} = require('../../tests/web/browser.js');
const {slowNetwork, timedLoad, median} = require('./loads.js');
const {hundreds} = require('./trace.js');

function option(name, fallback) {
    const at = process.argv.indexOf(name);
    return at < 0 ? fallback : Number(process.argv[at + 1]);
}
const cpuThrottle = option('--cpu-throttle', 1);
const runs = option('--runs', 3);
const network = process.argv.includes('--local') ? null : slowNetwork;
const traced = process.argv.includes('--trace');

const webAt = process.argv.indexOf('--web');
const web = path.resolve(repo, webAt < 0 ? 'build/web' : process.argv[webAt + 1]);
const types = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
               '.json': 'application/json', '.wasm': 'application/wasm', '.png': 'image/png',
               '.ogg': 'audio/ogg', '.ttf': 'font/ttf'};

// The floor with the page's own links (its preloads and style sheets) where it marks them, so it
// asks for the same files from the same moment.
function floorPage() {
    const page = fs.readFileSync(path.join(web, 'index.html'), 'utf8');
    const links = page.split('\n').filter((line) => /^<link rel="(preload|stylesheet)"/.test(line));
    const floor = fs.readFileSync(path.join(__dirname, 'first-frame-floor.html'), 'utf8');
    return floor.replace('<!-- the page\'s links -->', links.join('\n'));
}

// build/web as a static host serves it, and the floor beside it at /floor.html.
function serve() {
    const floor = floorPage();
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
        if (name === '/floor.html') {
            response.writeHead(200, {'Content-Type': 'text/html'});
            return response.end(floor);
        }
        const file = path.join(web, name.endsWith('/') ? `${name}index.html` : name);
        fs.stat(file, (missing, stat) => fs.readFile(file, (error, body) => {
            if (missing || error || !file.startsWith(web)) {
                response.writeHead(404);
                return response.end();
            }
            // As a plain static host answers: the file's type, length and time, no cache rules.
            response.writeHead(200, {
                'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                'Content-Length': body.length,
                'Last-Modified': stat.mtime.toUTCString(),
            });
            response.end(body);
        }));
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The page's marks and the files it had in by its first frame, in order, as one line, with the
// bytes of the files it asked for before it.
function timeline(load) {
    const events = [...load.marks, ...load.files.filter(([, t]) => t <= load.at)]
                       .sort((a, b) => a[1] - b[1])
                       .map(([name, t]) => `${name.replace(/^zuvelo:/, '')} ${t.toFixed(0)}`);
    const asked = load.files.filter(([, , , start]) => start <= load.at);
    const bytes = asked.reduce((sum, [, , size]) => sum + size, 0);
    return `${asked.length} files asked for, ${(bytes / 1024).toFixed(0)} KiB: ${
        events.join(', ')}`;
}

async function traceEach(browser, base, options) {
    const p = await timedLoad(browser, base,
                              {...options, trace: true, at: 'window.zuveloPage.stats.firstFrameAt'});
    console.log(`traced page, first frame at ${p.at.toFixed(0)} ms; its main thread:`);
    hundreds(p.events, p.at).forEach((line) => console.log(`  ${line}`));
    const f = await timedLoad(browser, `${base}floor.html`,
                              {...options, trace: true, at: 'floor.error || floor.firstFrameAt'});
    console.log(`traced floor, first frame at ${f.at.toFixed(0)} ms; its main thread:`);
    hundreds(f.events, f.at).forEach((line) => console.log(`  ${line}`));
}

(async () => {
    const server = await serve();
    const base = `http://127.0.0.1:${server.address().port}/`;
    const browser = await launch();
    const page = [];
    const floor = [];
    try {
        console.log(`== ${new Date().toISOString()}: ${path.relative(repo, web)}, ` +
                    `${network ? '9 Mbit/s, 40 ms' : 'local'}, ` +
                    `CPU throttled ${cpuThrottle} times, load average ${
                        fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
        const options = {network, cpuThrottle};
        // One load of each first, not counted: the browser's and the server's own first use
        // (a renderer started, files first read from disk) would fall on the first page alone.
        await timedLoad(browser, base, {...options, at: 'window.zuveloPage.stats.firstFrameAt'});
        await timedLoad(browser, `${base}floor.html`, {...options, at: 'floor.firstFrameAt'});
        for (let run = 1; run <= runs; ++run) {
            const p = await timedLoad(browser, base,
                                      {...options, at: 'window.zuveloPage.stats.firstFrameAt'});
            const f = await timedLoad(browser, `${base}floor.html`,
                                      {...options, at: 'floor.error || floor.firstFrameAt',
                                       stuck: '[...floor.waiting]'});
            page.push(p.at);
            floor.push(f.at);
            console.log(`run ${run}: page ${p.at.toFixed(0)} ms, floor ${f.at.toFixed(0)} ms`);
            console.log(`  page: ${timeline(p)}`);
            console.log(`  floor: ${timeline(f)}`);
        }
        if (traced)
            await traceEach(browser, base, {network, cpuThrottle});
        if (runs < 1)
            return;
        const [pm, fm] = [median(page), median(floor)];
        console.log(`first frame, median of ${runs}: page ${pm.toFixed(0)} ms, floor ${
            fm.toFixed(0)} ms, ratio ${(pm / fm).toFixed(2)}`);
    } finally {
        await browser.close();
        server.close();
    }
})().catch((e) => {
    console.error(e);
    process.exit(1);
});
