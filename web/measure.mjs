// The web edition's figures against their targets, in Chromium, the site
// served by the server of `make serve` on a link throttled to 1.6 Mbit/s
// with 150 ms of latency: the site's size once compressed, the first words
// and the title after navigation, the answer to a command, and a pause of 3
// units. Exits with status 1 when a figure misses its target.
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import {
  DESKTOP, PAUSE_PROMPT, SITE, TITLE,
  answer, launchBrowser, openPage, serveSite, throughTitle, waitFor, walk, worldRooms,
} from './driver.mjs';

const RUNS = 5;
// From the first room and back to it.
const COMMANDS = ['nord', 'guarda', 'prendi il messaggio', 'inventario', 'sud', 'guarda'];
const LINK = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 };
const TARGETS = { size: 100 * 1024, words: 300, title: 1500, answer: 50, pause: 50 };
const PAUSE = 3 * 20 * 46.875;

const missed = [];
function report(name, value, unit, target, ok) {
  console.log(`${name}: ${value} ${unit} (target ${target})${ok ? '' : '  MISSES ITS TARGET'}`);
  if (!ok) {
    missed.push(name);
  }
}

// --- Size: the bytes the server sends, compressed as it compresses them ----

let size = 0;
console.log('file                   bytes   gzipped');
for (const name of (await readdir(SITE)).sort()) {
  const plain = await readFile(path.join(SITE, name));
  const gzipped = gzipSync(plain, { level: 9 }).length;
  console.log(`${name.padEnd(20)} ${String(plain.length).padStart(7)} ${String(gzipped).padStart(9)}`);
  size += gzipped;
}
report('the whole site, gzipped', (size / 1024).toFixed(1), 'KiB', '100 KiB', size <= TARGETS.size);

// --- Times -------------------------------------------------------------------

// Notes, in the page from its very start, when text first reaches the
// story and when the title does, each at the frame that draws it; and the
// time of every Enter, with when the answer to it was drawn.
function noteTimes(title) {
  const marks = { enters: [], answers: [], arrivals: [] };
  window.marks = marks;
  const drawn = (record) => requestAnimationFrame(() => record(performance.now()));
  new MutationObserver((changes) => {
    const story = document.getElementById('storia');
    for (const change of changes) {
      for (const node of change.addedNodes) {
        if (story && story.contains(node) && node.textContent !== '') {
          const text = node.textContent;
          drawn((at) => marks.arrivals.push({ at, text }));
          if (marks.title === undefined && text.includes(title)) {
            marks.title = null;
            drawn((at) => { marks.title = at; });
          }
          if (marks.enters.length > marks.answers.length) {
            marks.answers.push(null);
            const index = marks.answers.length - 1;
            drawn((at) => { marks.answers[index] = at; });
          }
        }
      }
    }
  }).observe(document, { childList: true, subtree: true });
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && window.bosco?.awaiting() === 'line') {
      marks.enters.push(event.timeStamp);
    }
  }, true);
}

const rooms = await worldRooms();
const site = await serveSite();
const browser = await launchBrowser();
const problems = [];
const runs = [];
try {
  for (let run = 0; run < RUNS; ++run) {
    const page = await openPage(browser, site, problems, DESKTOP);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', LINK);
    await page.addInitScript(noteTimes, TITLE);
    await page.goto(site.url);
    await waitFor(page, 'key', 20000);
    await page.waitForFunction(() => typeof window.marks.title === 'number');
    const words = await page.evaluate(() =>
      performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN);
    const title = await page.evaluate(() => window.marks.title);

    await throughTitle(page);
    for (const typed of COMMANDS) {
      await answer(page, 'line', async () => {
        await page.keyboard.type(typed);
        await page.keyboard.press('Enter');
      });
    }
    await page.waitForFunction((count) => window.marks.answers.filter((at) => at !== null).length >= count, COMMANDS.length);
    const answers = await page.evaluate(() => window.marks.answers.map((at, i) => at - window.marks.enters[i]));

    // The zombies' graveyard: north from there is a death, with a pause of
    // 3 units between "Niente da fare!" and the next pause prompt.
    for (const step of walk(rooms, 1, 21)) {
      await answer(page, 'line', async () => {
        await page.keyboard.type(step);
        await page.keyboard.press('Enter');
      });
    }
    await answer(page, 'line', async () => {
      await page.keyboard.type('nord');
      await page.keyboard.press('Enter');
    });
    const pause = await (await page.waitForFunction((prompt) => {
      const arrivals = window.marks.arrivals;
      const before = arrivals.find((a) => a.text.includes('Niente da fare!'));
      const after = before && arrivals.find((a) => a.at > before.at && a.text.includes(prompt));
      return after && after.at - before.at;
    }, PAUSE_PROMPT, { timeout: 10000 })).jsonValue();
    runs.push({ words, title, answer: Math.max(...answers), pause });
    await page.context().close();
  }
} finally {
  await browser.close();
  site.server.close();
}

// Each figure is judged by its median over the runs, as make footprint
// judges its pause: a busy machine does not fail it, a slow site does.
const ms = (values) => values.map((value) => value.toFixed(1)).join(', ');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const typical = (key) => median(runs.map((run) => run[key]));
console.log(`\n${RUNS} runs, each in a fresh profile, on ${LINK.downloadThroughput * 8 / 1e6} Mbit/s with ${LINK.latency} ms latency:`);
console.log(`  first words:  ${ms(runs.map((run) => run.words))} ms`);
console.log(`  the title:    ${ms(runs.map((run) => run.title))} ms`);
console.log(`  an answer:    ${ms(runs.map((run) => run.answer))} ms (slowest of ${COMMANDS.length} commands)`);
console.log(`  3-unit pause: ${ms(runs.map((run) => run.pause))} ms (${PAUSE} ms wanted)`);
report('the first words after navigation, median', typical('words').toFixed(0), 'ms', '300 ms', typical('words') <= TARGETS.words);
report('the title after navigation, median', typical('title').toFixed(0), 'ms', '1500 ms', typical('title') <= TARGETS.title);
report('an answer after Enter (the slowest of a run), median', typical('answer').toFixed(1), 'ms', '50 ms', typical('answer') <= TARGETS.answer);
const off = median(runs.map((run) => Math.abs(run.pause - PAUSE)));
report('a 3-unit pause, off 2812.5 ms by, median', off.toFixed(1), 'ms', '50 ms', off <= TARGETS.pause);
if (problems.length > 0) {
  console.log(problems.join('\n'));
}
process.exit(missed.length > 0 || problems.length > 0 ? 1 : 0);
