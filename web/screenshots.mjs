// Pictures of the page as a player sees it, in the engine BOSCO_ENGINE
// names (Chromium unless it names another), written into
// build-web/screenshots/ with the engine in their names:
//
// - phone-message: a phone's narrow window after "Scarica la partita
//   salvata" in its folded menu, with what the control said in the bar.
// - desktop-long-line: a desktop window at a room whose line the game
//   wrapped at column 80, flowing at word boundaries within those columns.
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import {
  DESKTOP, ENGINE, ROOT, command, launchBrowser, openPage, roomLine, serveSite, storyLines, throughTitle, walk, worldRooms,
} from './driver.mjs';
import { NARROW, ZOMBIE_GRAVEYARD } from './test/page-cases.mjs';

const SHOTS = path.join(ROOT, 'build-web', 'screenshots');

// Every engine but Chromium names its pictures for itself.
async function shoot(page, name) {
  const file = path.join(SHOTS, ENGINE === 'chromium' ? `${name}-chromium.png` : `${name}.png`);
  await page.screenshot({ path: file });
  console.log(path.relative(ROOT, path.join(SHOTS, `${name}-${ENGINE}.png`)));
}

// A page of its own, played from the title, closed once `body` is done; a
// problem the page had fails the script.
async function onPage(browser, site, options, body) {
  const problems = [];
  const page = await openPage(browser, site, problems, options);
  try {
    await page.goto(site.url);
    await throughTitle(page);
    await body(page);
  } finally {
    await page.context().close();
  }
  if (problems.length > 0) {
    throw new Error(problems.join('\n'));
  }
}

const PICTURES = {
  'phone-message': [NARROW, async (page) => {
    for (const typed of ['nord', 'prendi il messaggio', 'salva']) {
      await command(page, typed);
    }
    await page.click('#menu');
    await Promise.all([page.waitForEvent('download'), page.click('#scarica')]);
    await page.waitForFunction(() => document.getElementById('esito').textContent !== '');
    // The window as asked, whatever a bar of the browser's own about the
    // download took of it (MiniBrowser's).
    await page.setViewportSize(NARROW.viewport);
  }],
  'desktop-long-line': [DESKTOP, async (page, rooms) => {
    for (const step of walk(rooms, 1, ZOMBIE_GRAVEYARD)) {
      await command(page, step);
    }
    const line = roomLine(rooms, ZOMBIE_GRAVEYARD);
    if (!(await storyLines(page)).includes(line)) {
      throw new Error(`the walk did not end at "${line}"`);
    }
  }],
};

await mkdir(SHOTS, { recursive: true });
const rooms = await worldRooms();
const site = await serveSite();
const browser = await launchBrowser();
try {
  for (const [name, [options, play]] of Object.entries(PICTURES)) {
    await onPage(browser, site, options, async (page) => {
      await play(page, rooms);
      await shoot(page, name);
    });
  }
} finally {
  await browser.close();
  site.server.close();
}
