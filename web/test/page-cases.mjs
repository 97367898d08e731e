// What the browser test files of the page share: the site served and one
// browser of the engine for the whole file, and a case on a page of its own,
// in a fresh profile, which a page error, a console error or a request that
// leaves the site fails.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import {
  CASE_MS, launchBrowser, leftInTemporary, openPage, serveSite, storyLines, test, throughTitle, unlessUnsupported,
  worldRooms,
} from '../driver.mjs';

// A phone's window, and the graveyard where the zombies wait.
export const NARROW = { viewport: { width: 390, height: 844 } };
export const ZOMBIE_GRAVEYARD = 21;

export function pageCases() {
  const cases = {};
  // The site opened and its title passed, at the first command prompt.
  cases.start = async (page) => {
    await page.goto(cases.site.url);
    await throughTitle(page);
  };
  before(async () => {
    cases.rooms = await worldRooms();
    cases.site = await serveSite();
    cases.browser = await launchBrowser();
  }, { timeout: CASE_MS });
  // Whatever a case or the browser made in TMPDIR goes with them.
  after(async () => {
    await cases.browser?.close();
    cases.site?.server.close();
    assert.deepEqual(await leftInTemporary(), [], 'left in TMPDIR');
  }, { timeout: CASE_MS });
  cases.pageTest = (name, options, body) => test(name, (t) => unlessUnsupported(t, async () => {
    const problems = [];
    const page = await openPage(cases.browser, cases.site, problems, options);
    try {
      await body(page, problems);
    } finally {
      await page.context().close();
    }
    assert.deepEqual(problems, []);
  }));
  return cases;
}

// A block of text pasted where the keyboard is, through the clipboard and
// Ctrl-V, as a player pastes it.
export async function paste(page, text) {
  const origin = await page.evaluate(() => location.origin);
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin });
  await page.evaluate((pasted) => navigator.clipboard.writeText(pasted), text);
  await page.keyboard.press('Control+V');
}

// The story's lines with the breaks of the game's 80-column rule shown as
// line ends, as the pipe prints them: the page keeps them, hidden, and
// lets those lines flow on.
export async function linesWithBreaks(page) {
  await page.evaluate(() => {
    const shown = document.createElement('style');
    shown.id = 'a-capo-visibile';
    shown.textContent = '.a-capo { display: inline !important; }';
    document.head.append(shown);
  });
  const lines = await storyLines(page);
  await page.evaluate(() => document.getElementById('a-capo-visibile').remove());
  return lines;
}
