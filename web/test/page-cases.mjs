// What the browser test files of the page share: the site served and one
// browser of the engine for the whole file, and a case on a page of its own,
// in a fresh profile, which a page error, a console error or a request that
// leaves the site fails.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, serveSite, unlessUnsupported, worldRooms } from '../driver.mjs';

export function pageCases() {
  const cases = {};
  before(async () => {
    cases.rooms = await worldRooms();
    cases.site = await serveSite();
    cases.browser = await launchBrowser();
  });
  after(async () => {
    await cases.browser?.close();
    cases.site?.server.close();
  });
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
