// The web edition's figures: the site's size once gzipped, the time from
// navigation to the title, and how long a pause of 3 units lasts in the page.
// Exits with status 1 when a figure misses its target.
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import {
  PAUSE_PROMPT, SITE, TITLE,
  command, launchBrowser, openPage, pauseBetween, serveSite, throughTitle, waitForLines, walk,
  watchPause, worldRooms,
} from './driver.mjs';

const RUNS = 5;
const SIZE_LIMIT = 600 * 1024;
const TITLE_LIMIT = 4000;
const PAUSE = 3 * 20 * 46.875;
const PAUSE_TOLERANCE = 50;

const missed = [];
function report(name, value, unit, ok) {
  console.log(`${name}: ${value} ${unit}${ok ? '' : '  (misses its target)'}`);
  if (!ok) {
    missed.push(name);
  }
}

let size = 0;
for (const name of await readdir(SITE)) {
  const gzipped = gzipSync(await readFile(path.join(SITE, name)), { level: 9 }).length;
  console.log(`  ${name}: ${(gzipped / 1024).toFixed(1)} KiB gzipped`);
  size += gzipped;
}
report('the site, gzipped', (size / 1024).toFixed(1), 'KiB', size <= SIZE_LIMIT);

const rooms = await worldRooms();
const site = await serveSite();
const browser = await launchBrowser();
const problems = [];
const titleTimes = [];
const pauses = [];
try {
  for (let run = 0; run < RUNS; ++run) {
    const page = await openPage(browser, problems);
    await page.goto(site.url);
    await waitForLines(page, TITLE);
    titleTimes.push(await page.evaluate(() => performance.now()));

    // The zombies' room: its first command is a death with a pause of 3
    // units between "Niente da fare!" and the next pause prompt.
    await waitForLines(page, PAUSE_PROMPT);
    await throughTitle(page);
    for (const step of walk(rooms, 1, 21)) {
      await command(page, step);
    }
    await watchPause(page, 'Niente da fare!', PAUSE_PROMPT);
    await page.keyboard.type('nord');
    await page.keyboard.press('Enter');
    pauses.push(await pauseBetween(page));
    await page.context().close();
  }
} finally {
  await browser.close();
  site.server.close();
}

const worst = (values) => Math.max(...values);
const ms = (values) => values.map((value) => value.toFixed(1)).join(', ');
console.log(`  navigation to title, ${RUNS} runs: ${ms(titleTimes)} ms`);
report('from navigation to the title, slowest', worst(titleTimes).toFixed(0), 'ms', worst(titleTimes) < TITLE_LIMIT);
console.log(`  pause of 3 units, ${RUNS} runs: ${ms(pauses)} ms (target ${PAUSE} ms)`);
const farthest = worst(pauses.map((pause) => Math.abs(pause - PAUSE)));
report('a pause of 3 units, farthest from 2812.5 ms by', farthest.toFixed(1), 'ms', farthest <= PAUSE_TOLERANCE);
if (problems.length > 0) {
  console.log(problems.join('\n'));
}
process.exit(missed.length > 0 || problems.length > 0 ? 1 : 0);
