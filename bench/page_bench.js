// Benchmark of the interactive page in headless Chromium: its size, the
// time to its first view, and the time each zoom or pan step takes to draw,
// as the page itself measures them with performance.now().
// Usage: node bench/page_bench.js PAGE.html [--steps PANS] [--at '#range=1&from=A&to=B']
//        [--screenshot OUT.png] [--hover VALUE] [--window WIDTHxHEIGHT] [--chromium PATH]
// --hover puts the pointer on that value (counted from 1) of the first
// panel before the screenshot, so that its lines show.
// --file REZ opens the results file into the page (as its file chooser
// does) and times steps into values read from it: --jumps views of 40
// values spread over the values past the detail, then --steps pans by the
// arrow key from the last one; each from the event to the drawing of the
// values read, with the bytes read for it.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { findChromium, Browser } = require('../tests/browser/cdp.js');

function readOptions(args) {
  const o = { page: '', steps: 40, at: '', screenshot: '', hover: '', window: '1400x1000', chromium: '', file: '', jumps: 20 };
  for (let i = 0; i < args.length; i++) {
    if (args[i].startsWith('--')) o[args[i].slice(2)] = args[++i];
    else o.page = args[i];
  }
  if (!o.page) throw new Error('usage: node bench/page_bench.js PAGE.html [--steps N] [--at HASH] [--screenshot OUT.png]');
  o.steps = Number(o.steps);
  o.jumps = Number(o.jumps);
  return o;
}

function quantile(sorted, q) {
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : NaN;
}

function figures(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const f = (x) => x.toFixed(2);
  return `median ${f(quantile(sorted, 0.5))} ms, 95th percentile ${f(quantile(sorted, 0.95))} ms, ` +
    `longest ${f(sorted[sorted.length - 1])} ms over ${sorted.length} steps`;
}

// The steps a user takes, each a wheel event or a key as a user gives
// them: the wheel zooms in around a point until each value is a column,
// the arrow keys pan `pans` times each way, the wheel zooms out to the
// whole range.  Returns each stage's drawing times.
async function steps(tab, pans) {
  const box = await tab.evaluate(`(() => { const o = document.querySelector('canvas.over');
    o.scrollIntoView({ block: 'center' }); const b = o.getBoundingClientRect(); return { left: b.left, top: b.top }; })()`);
  const panel = async () => (await tab.evaluate('window.ulpxPage.panels()'))[0];
  const p = await panel();
  const x = box.left + p.plotLeft + p.width * 0.37, y = box.top + p.rowsTop + 30;
  const times = async (step, more) => {
    await tab.evaluate('window.ulpxPage.timings.steps.length = 0');
    for (let i = 0; i < 400 && (await more(i)); i++) await step(i);
    return tab.evaluate('window.ulpxPage.timings.steps.slice()');
  };
  const zoomIn = await times(() => tab.wheel(x, y, -240), async () => (await panel()).perPixel > 1 / 20);
  const pan = await times((i) => (i < pans ? tab.key('ArrowRight', 'ArrowRight', 39) : tab.key('ArrowLeft', 'ArrowLeft', 37)),
    async (i) => i < 2 * pans);
  const whole = p.to - p.from;
  const zoomOut = await times(() => tab.wheel(x, y, 240), async () => { const q = await panel(); return q.to - q.from < whole; });
  return { 'zoom in (wheel)': zoomIn, 'pan (arrow keys)': pan, 'zoom out (wheel)': zoomOut };
}

async function hover(tab, index) {
  const box = await tab.evaluate(`(() => { const b = document.querySelector('canvas.over').getBoundingClientRect();
    return { left: b.left, top: b.top }; })()`);
  const p = (await tab.evaluate('window.ulpxPage.panels()'))[0];
  await tab.mouse('mouseMoved', box.left + p.plotLeft + (index + 0.5 - p.from) / p.perPixel, box.top + p.rowsTop + 30);
}

// What a step into the file costs: the page's own work (its drawings, the
// one that asks for the bytes and the one that shows them, and the reading
// between: slice, decode, check), the wall time as Node sees it (with the
// browser's frames it waits for), and the bytes read.
async function fileStep(tab, step) {
  const readsBefore = await tab.evaluate('window.ulpxPage.fileReads().length');
  await tab.evaluate('window.ulpxPage.timings.steps.length = 0');
  const started = process.hrtime.bigint();
  await step();
  await tab.settled();
  await tab.waitFor('window.ulpxPage.filePending() === 0', 60000);
  await tab.settled();
  const wall = Number(process.hrtime.bigint() - started) / 1e6;
  const reads = (await tab.evaluate('window.ulpxPage.fileReads()')).slice(readsBefore);
  const drawing = (await tab.evaluate('window.ulpxPage.timings.steps.slice()')).reduce((a, b) => a + b, 0);
  const readMs = reads.reduce((n, r) => n + r.ms, 0);
  return { ms: drawing + readMs, wall, bytes: reads.reduce((n, r) => n + r.bytes, 0) };
}

function fileFigures(results) {
  const read = results.filter((r) => r.bytes > 0);
  const bytes = read.map((r) => r.bytes).sort((a, b) => a - b);
  const part = (rs) => (rs.length ? `page's work ${figures(rs.map((r) => r.ms))}; wall ${figures(rs.map((r) => r.wall))}` : 'none');
  return `${results.length} steps, ${read.length} read the file (${bytes.length ? bytes[0] + ' to ' + bytes[bytes.length - 1] : 0} bytes a step): ` +
    `those: ${part(read)}; the others: ${part(results.filter((r) => r.bytes === 0))}`;
}

async function stepsInTheFile(tab, o) {
  const input = await tab.send('Runtime.evaluate', { expression: "document.getElementById('file-input')" });
  if (!input.result.objectId) throw new Error('the page offers no file: its detail holds every value');
  const opened = process.hrtime.bigint();
  await tab.send('DOM.setFileInputFiles', { files: [path.resolve(o.file)], objectId: input.result.objectId });
  await tab.waitFor("window.ulpxPage.fileStatus() !== ''");
  console.log(`file: ${await tab.evaluate('window.ulpxPage.fileStatus()')} ` +
    `(${(Number(process.hrtime.bigint() - opened) / 1e6).toFixed(0)} ms to check it)`);
  const values = await tab.evaluate('window.ulpxPage.valueCount(1)');
  const detail = await tab.evaluate('window.ulpxPage.detailValues(1)');
  const jumps = [];
  for (let j = 0; j < o.jumps; j++) {
    const from = detail + Math.floor((values - detail - 40) * (j + 0.5) / o.jumps);
    jumps.push(await fileStep(tab, () => tab.evaluate(`location.hash = 'range=1&from=${from + 1}&to=${from + 40}'`)));
  }
  console.log(`jumps to unread values: ${fileFigures(jumps)}`);
  const pans = [];
  for (let i = 0; i < o.steps; i++) pans.push(await fileStep(tab, () => tab.key('ArrowRight', 'ArrowRight', 39)));
  if (pans.length) console.log(`pans among values read from the file: ${fileFigures(pans)}`);
  console.log(`kept read: ${JSON.stringify(await tab.evaluate('window.ulpxPage.fileCache()'))}`);
}

async function main() {
  const o = readOptions(process.argv.slice(2));
  const chromium = findChromium(o.chromium);
  if (!chromium) throw new Error('no chromium: install the Debian package chromium or set ULPX_CHROMIUM');
  const page = path.resolve(o.page);
  console.log(`page: ${page}, ${(fs.statSync(page).size / 1e6).toFixed(2)} MB`);
  const [width, height] = o.window.split('x').map(Number);
  const browser = await Browser.start(chromium, { width, height });
  try {
    const tab = await browser.openTab();
    const started = Date.now();
    await tab.navigate('file://' + page + o.at);
    const wall = Date.now() - started;
    const first = await tab.evaluate('window.ulpxPage.timings.firstView');
    const script = await tab.evaluate('window.ulpxPage.timings.scriptStarted');
    const load = await tab.evaluate(`(() => { const n = performance.getEntriesByType('navigation')[0];
      return { domContentLoaded: n.domContentLoadedEventEnd, load: n.loadEventEnd }; })()`);
    console.log(`first view drawn ${first.toFixed(0)} ms after the navigation started, ` +
      `${(first - script).toFixed(0)} ms of it in the page's script ` +
      `(DOMContentLoaded at ${load.domContentLoaded.toFixed(0)} ms; ${wall} ms as Node saw it)`);
    if (o.screenshot) {
      if (o.hover) await hover(tab, Number(o.hover) - 1);
      await tab.settled();
      fs.writeFileSync(o.screenshot, await tab.screenshot());
      console.log('screenshot: ' + o.screenshot);
    }
    if (o.file) {
      await stepsInTheFile(tab, o);
    } else if (o.steps > 0) {
      const stages = await steps(tab, o.steps);
      for (const [stage, times] of Object.entries(stages)) console.log(`${stage}: ${figures(times)}`);
      console.log(`all steps: ${figures(Object.values(stages).flat())}`);
    }
    if (tab.console.length) console.log('console: ' + JSON.stringify(tab.console));
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
