// A manual check, not in the default run: the interactive page reading its
// results file past its detail in headless Firefox, driven over WebDriver
// BiDi (input.setFiles, as the file chooser does); the 40 values after the
// detail are compared with the file's own lines.
// Usage: node --experimental-websocket tests/browser/firefox_file_check.js PAGE.html FILE.rez
//        (PAGE.html made with a small --detail-budget; Node 20 needs the flag for WebSocket)
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const [page, rez] = process.argv.slice(2).map((p) => path.resolve(p));
const port = 9333;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ulpx-firefox-'));
const firefox = spawn('firefox-esr', ['--headless', '--remote-debugging-port', String(port), '--profile', profile, 'about:blank'],
  { stdio: ['ignore', 'ignore', 'pipe'] });
const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function finish(status, text) {
  console.log(text);
  firefox.kill('SIGTERM');
  setTimeout(() => {
    fs.rmSync(profile, { recursive: true, force: true });
    process.exit(status);
  }, 500);
}

// The file's value blocks numbered `from` to `to` - 1, as the page shows them.
function blocksOf(from, to) {
  const lines = fs.readFileSync(rez, 'latin1').split('\r\n');
  const blocks = [];
  let value = -1;
  for (const line of lines) {
    if (line.startsWith('x: ') && ++value >= from && value < to) blocks.push({ index: value, own: [line] });
    else if (blocks.length && blocks[blocks.length - 1].index === value && /^x[123]:/.test(line)) blocks[blocks.length - 1].own.push(line);
  }
  return blocks;
}

function session() {
  const ws = new WebSocket(`ws://127.0.0.1:${port}/session`);
  const waiting = new Map();
  let id = 0;
  ws.onmessage = (m) => {
    const message = JSON.parse(m.data);
    const w = waiting.get(message.id);
    if (!w) return;
    waiting.delete(message.id);
    if (message.type === 'error') w.reject(new Error(message.error + ': ' + message.message));
    else w.resolve(message.result);
  };
  const send = (method, params) => new Promise((resolve, reject) => {
    waiting.set(++id, { resolve, reject });
    ws.send(JSON.stringify({ id, method, params }));
  });
  return new Promise((resolve) => { ws.onopen = () => resolve(send); });
}

async function check() {
  const send = await session();
  await send('session.new', { capabilities: {} });
  const context = (await send('browsingContext.getTree', {})).contexts[0].context;
  const value = async (expression) =>
    (await send('script.evaluate', { expression, target: { context }, awaitPromise: true })).result.value;
  await send('browsingContext.navigate', { context, url: 'file://' + page, wait: 'complete' });
  const from = (await value('window.ulpxPage.detailValues(1)')) + 10;
  await value(`location.hash = 'range=1&from=${from + 1}&to=${from + 40}'`);
  const input = await send('script.evaluate', { expression: "document.getElementById('file-input')", target: { context },
    awaitPromise: false, resultOwnership: 'root' });
  await send('input.setFiles', { context, element: { sharedId: input.result.sharedId }, files: [rez] });
  for (let i = 0; i < 200; i++) {
    if ((await value('window.ulpxPage.fileCache().stretches')) > 0 && (await value('window.ulpxPage.filePending()')) === 0) break;
    await delay(50);
  }
  const said = await value('window.ulpxPage.fileStatus()');
  let same = 0;
  const blocks = blocksOf(from, from + 40);
  for (const b of blocks) if ((await value(`window.ulpxPage.linesOf(1, ${b.index})`)) === b.own.join('\n')) same++;
  const ok = blocks.length === 40 && same === 40;
  finish(ok ? 0 : 1, `${ok ? 'passed' : 'FAILED'}: ${said}\nFirefox: ${same} of ${blocks.length} values read from the file as the file has them`);
}

firefox.stderr.on('data', (d) => {
  if (String(d).includes('WebDriver BiDi listening')) check().catch((e) => finish(1, 'FAILED: ' + (e.stack || e)));
});
setTimeout(() => finish(1, 'FAILED: Firefox did not answer within 60 s'), 60000);
