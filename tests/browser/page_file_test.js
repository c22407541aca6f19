// The interactive page reading its results file past its own detail, in
// headless Chromium: a sweep of 300,000 values drawn with a detail budget
// of a few kilobytes, the file opened into the page through its file
// input, and the values beyond the detail hovered and compared byte for
// byte with the file; a wrong file and two changed ones refused.
// Usage: node page_file_test.js --plot PLOT --explore EXPLORE --work DIR [--chromium PATH]
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { checkList, runInChromium, readPathOptions } = require('./cdp.js');

const options = readPathOptions(process.argv.slice(2), ['plot', 'explore', 'work']);
const checks = checkList();
const check = checks.check;

// ---- The file's own view of itself ----------------------------------------

// The value blocks numbered `wanted` (from 0, over the whole file): their
// line, their byte offset, and their value and probe lines as the page
// shows them.  The file is walked line by line, without splitting it whole.
function blocksOf(buffer, wanted) {
  const want = new Set(wanted);
  const blocks = new Map();
  let at = 0, line = 0, value = -1, current = null;
  while (at < buffer.length) {
    let end = buffer.indexOf(10, at);
    if (end < 0) end = buffer.length;
    line++;
    const head = buffer.latin1Slice(at, Math.min(end, at + 3));
    if (head === 'x: ') {
      value++;
      current = want.has(value) ? { line, offset: at, own: [] } : null;
      if (current) blocks.set(value, current);
    }
    if (current && /^x(: |[123]:)/.test(head)) current.own.push(buffer.latin1Slice(at, end).replace(/\r$/, ''));
    at = end + 1;
  }
  for (const b of blocks.values()) b.text = b.own.join('\n');
  return blocks;
}

// ---- Driving the page ---------------------------------------------------------

const panels = (tab) => tab.evaluate('window.ulpxPage.panels()');
const status = (tab) => tab.evaluate('window.ulpxPage.fileStatus()');

async function plotBox(tab, range) {
  return tab.evaluate(`(() => {
    const o = document.querySelector('#range-${range} canvas.over');
    o.scrollIntoView({ block: 'center' });
    const b = o.getBoundingClientRect();
    return { left: b.left, top: b.top };
  })()`);
}

// Puts `file` into the page's file input, as the file chooser would.
async function chooseFile(tab, file) {
  const input = await tab.send('Runtime.evaluate', { expression: "document.getElementById('file-input')" });
  check(input.result.objectId !== undefined, 'the page offers a file input');
  await tab.send('DOM.setFileInputFiles', { files: [file], objectId: input.result.objectId });
}

// Waits until the page has read what the view needs.
async function readDone(tab) {
  await tab.settled();
  await tab.waitFor('window.ulpxPage.filePending() === 0');
  await tab.settled();
}

// Chooses `file` and waits for the page's answer and the reading it starts.
async function openInto(tab, file) {
  await tab.evaluate("document.getElementById('file-status').textContent = ''");
  await chooseFile(tab, file);
  await tab.waitFor("window.ulpxPage.fileStatus() !== ''");
  await readDone(tab);
  return status(tab);
}

async function hover(tab, index, range = 1) {
  const box = await plotBox(tab, range);
  const p = (await panels(tab))[range - 1];
  await tab.mouse('mouseMoved', box.left + p.plotLeft + (index + 0.5 - p.from) / p.perPixel, box.top + p.rowsTop + 30);
  await tab.settled();
  return tab.evaluate(`document.querySelector('#range-${range} pre.info').textContent`);
}

// Every value in view hovered, against the file; `before` values of the
// file lie in the ranges before this one.
async function checkViewAgainstFile(tab, buffer, name, range = 1, before = 0) {
  const p = (await panels(tab))[range - 1];
  const values = await tab.evaluate(`window.ulpxPage.valueCount(${range})`);
  const first = Math.ceil(p.from), last = Math.floor(p.to);
  const indexes = [];
  for (let i = first; i < last; i++) indexes.push(i);
  const blocks = blocksOf(buffer, indexes.map((i) => before + i));
  let same = 0;
  for (const i of indexes) {
    const shown = await hover(tab, i, range);
    const b = blocks.get(before + i);
    const expected = 'value ' + (i + 1) + ' of ' + values + ', line ' + b.line + '\n' + b.text;
    if (check(shown === expected, `${name}: value ${i + 1} hovered as\n${shown}\n--- the file has\n${expected}`)) same++;
  }
  check(same === indexes.length && same > 10, `${name}: ${same} of ${indexes.length} values shown as in the file`);
  return indexes.length;
}

const goTo = async (tab, from, to, range = 1) => {
  await tab.evaluate(`location.hash = 'range=${range}&from=${from}&to=${to}'`);
  await tab.settled();
};

// ---- The tests ----------------------------------------------------------------

async function fileBeyondTheDetail(tab) {
  execFileSync(options.explore, [], { cwd: options.work, input: 'sweep\n0.9 1.2 1e-6\nn\n' });
  const rez = path.join(options.work, 'sweep.rez');
  const html = path.join(options.work, 'sweep.html');
  execFileSync(options.plot, [rez, '--detail-budget', '4096', '-o', html]);
  const buffer = fs.readFileSync(rez);
  await tab.navigate('file://' + html);
  const detail = await tab.evaluate('window.ulpxPage.detailValues(1)');
  const values = await tab.evaluate('window.ulpxPage.valueCount(1)');
  check(detail > 0 && detail < 2000, `the page keeps the lines of a few values only (${detail})`);
  check(values > 260000, `the sweep has its values (${values})`);

  // Beyond the detail, without the file: the page says so and offers it.
  const from = 150000;
  await goTo(tab, from, from + 40);
  const stop = await tab.evaluate("document.querySelector('#range-1 p.stop').textContent");
  check(stop.includes('open the results file'), `without the file the page offers to open it ("${stop}")`);
  const unread = await hover(tab, from + 5);
  check(!unread.startsWith('value ' + (from + 6) + ' of'), `without the file no lines are shown ("${unread.slice(0, 60)}")`);

  // A file of another size, and one whose first bytes differ.
  const other = path.join(options.work, 'other.rez');
  fs.writeFileSync(other, buffer.subarray(0, buffer.length - 71));
  let said = await openInto(tab, other);
  check(said.startsWith('Refused: other.rez is not the file this page was made from: it has ' + (buffer.length - 71) + ' bytes'),
    `a file of another size is refused ("${said}")`);
  const changedHead = path.join(options.work, 'changed-head.rez');
  const copy = Buffer.from(buffer);
  const x = copy.indexOf('x:   0.9000', 0, 'latin1');
  copy[x + 9] = copy[x + 9] === 0x39 ? 0x38 : 0x39;
  fs.writeFileSync(changedHead, copy);
  said = await openInto(tab, changedHead);
  check(said.startsWith('Refused: changed-head.rez is not the file this page was made from, or it has changed since'),
    `a file changed in its first bytes is refused ("${said}")`);
  check((await tab.evaluate('window.ulpxPage.fileReads().length')) === 0, 'nothing is read from a refused file');

  // A file changed past its first MiB, in the value line of a mark in view:
  // taken at first, refused once the view reads there.
  const changedLater = path.join(options.work, 'changed-later.rez');
  const later = Buffer.from(buffer);
  const at = blocksOf(buffer, [from + 8]).get(from + 8).offset;
  later[at + 30] = later[at + 30] === 0x31 ? 0x32 : 0x31;
  fs.writeFileSync(changedLater, later);
  said = await openInto(tab, changedLater);
  check(said.startsWith('Refused: changed-later.rez has changed since this page was made: the value at line ' +
    blocksOf(buffer, [from + 8]).get(from + 8).line), `a file changed past its head is refused when read ("${said}")`);

  // The file itself: every value in view read and shown as the file has it.
  said = await openInto(tab, rez);
  check(said.startsWith('Opened sweep.rez'), `the file is taken ("${said}")`);
  check(await tab.evaluate("document.querySelector('#range-1 p.stop').hidden"), 'with the file no notice of missing lines');
  await checkViewAgainstFile(tab, buffer, 'beyond the detail');
  const reads = await tab.evaluate('window.ulpxPage.fileReads()');
  const readBytes = reads.reduce((n, r) => n + r.bytes, 0);
  check(reads.length >= 1 && readBytes < 40 * 400, `only the values in view are read (${readBytes} bytes in ${reads.length} reads)`);

  // A step to the right into unread values, and a view across the end of
  // the detail: what is read is the stretch in view.
  await tab.key('ArrowRight', 'ArrowRight', 39);
  await readDone(tab);
  await checkViewAgainstFile(tab, buffer, 'after a step');
  await goTo(tab, detail - 15, detail + 15);
  await readDone(tab);
  await checkViewAgainstFile(tab, buffer, 'across the end of the detail');
  await goTo(tab, values - 30, values);
  await readDone(tab);
  await checkViewAgainstFile(tab, buffer, 'the last values');
  const cache = await tab.evaluate('window.ulpxPage.fileCache()');
  const allReads = await tab.evaluate('window.ulpxPage.fileReads()');
  const total = allReads.reduce((n, r) => n + r.bytes, 0);
  check(cache.bytes <= cache.budget && total < buffer.length / 100,
    `the page reads a little of the file (${total} of ${buffer.length} bytes, ${cache.bytes} kept)`);
  check(tab.console.length === 0, `the console says nothing, it said ${JSON.stringify(tab.console)}`);
}

// Two ranges and no detail at all: each range's values are found by its
// own marks.
async function twoRanges(tab) {
  execFileSync(options.explore, [], { cwd: options.work, input: 'two\n0.9 0.902 1e-6\ny\n2 2.004 1e-6\nn\n' });
  const rez = path.join(options.work, 'two.rez');
  const html = path.join(options.work, 'two.html');
  execFileSync(options.plot, [rez, '--detail-budget', '0', '-o', html]);
  await tab.navigate('file://' + html);
  check((await tab.evaluate('window.ulpxPage.detailValues(1)')) === 0, 'two ranges: no value keeps its lines in the page');
  const said = await openInto(tab, rez);
  check(said.startsWith('Opened two.rez'), `two ranges: the file is taken ("${said}")`);
  const first = await tab.evaluate('window.ulpxPage.valueCount(1)');
  const second = await tab.evaluate('window.ulpxPage.valueCount(2)');
  const buffer = fs.readFileSync(rez);
  await goTo(tab, 1, 30, 1);
  await readDone(tab);
  await checkViewAgainstFile(tab, buffer, 'two ranges, the first', 1, 0);
  await goTo(tab, second - 29, second, 2);
  await readDone(tab);
  await checkViewAgainstFile(tab, buffer, 'two ranges, the end of the second', 2, first);
  check(tab.console.length === 0, `two ranges: the console says nothing, it said ${JSON.stringify(tab.console)}`);
}

const scratch = ['sweep.rez', 'other.rez', 'changed-head.rez', 'changed-later.rez', 'two.rez'];

runInChromium(options.chromium, options.work, async (browser) => {
  try {
    const tab = await browser.openTab();
    await fileBeyondTheDetail(tab);
    await twoRanges(tab);
  } finally {
    for (const f of scratch) fs.rmSync(path.join(options.work, f), { force: true });
  }
}, checks);
