// A check by hand for large files (too slow for the test run): every value
// whose lines the page carries gives them back exactly as the file holds
// them, compared as one hash over all values, the file read as a stream.
// Usage: node tests/browser/page_roundtrip.js FILE.rez PAGE.html [RANGE]
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { findChromium, Browser } = require('./cdp.js');

// FNV-1a over a value's lines and a line end; runs in Node and in the page.
function addToHash(hash, text) {
  let h = hash;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 16777619) >>> 0;
  return Math.imul(h ^ 10, 16777619) >>> 0;
}
const hashStart = 2166136261;

async function pageHash(page, range) {
  const browser = await Browser.start(findChromium());
  try {
    const tab = await browser.openTab();
    await tab.navigate('file://' + path.resolve(page));
    return await tab.evaluate(`(() => { const add = ${addToHash.toString()};
      const values = window.ulpxPage.detailValues(${range});
      let h = ${hashStart};
      for (let i = 0; i < values; i++) h = add(h, window.ulpxPage.linesOf(${range}, i));
      const startLine = JSON.parse(document.getElementById('ulpx-meta').textContent).ranges[${range} - 1].startLine;
      return { values, hash: h, startLine }; })()`);
  } finally {
    await browser.close();
  }
}

// The hash of the first `values` value blocks after line `startLine`.
async function fileHash(rez, startLine, values) {
  let h = hashStart, seen = 0, number = 0, carry = '', block = null;
  const finish = () => {
    if (block && seen++ < values) h = addToHash(h, block.join('\n'));
    block = null;
  };
  for await (const chunk of fs.createReadStream(rez, { encoding: 'latin1', highWaterMark: 1 << 22 })) {
    const lines = (carry + chunk).split('\r\n');
    carry = lines.pop();
    for (const line of lines) {
      if (++number <= startLine) continue;
      if (line.startsWith('x: ')) { finish(); block = [line]; }
      else if (block && /^x[123]:/.test(line)) block.push(line);
      else if (line.startsWith('-----')) finish();
    }
    if (seen >= values) break;
  }
  finish();
  return h;
}

async function main() {
  const [rez, page, rangeText] = process.argv.slice(2);
  if (!rez || !page) throw new Error('usage: node tests/browser/page_roundtrip.js FILE.rez PAGE.html [RANGE]');
  const range = Number(rangeText || 1);
  const fromPage = await pageHash(page, range);
  const fromFile = await fileHash(rez, fromPage.startLine, fromPage.values);
  const same = fromPage.hash === fromFile;
  console.log(`range ${range}: ${fromPage.values} values with their lines; ` +
    (same ? 'all come back exactly' : `they differ (page ${fromPage.hash}, file ${fromFile})`));
  if (!same) process.exit(1);
}

main().catch((e) => { console.error(e.stack || String(e)); process.exit(1); });
