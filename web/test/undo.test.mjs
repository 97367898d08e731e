// Annulla takes back the last command, again and again back to the start,
// by playing the session again without it: the game's words are its own.
import { describe } from 'node:test';
import assert from 'node:assert/strict';
import { DESKTOP, PROMPT, answer, command, storyLines, throughTitle, waitFor } from '../driver.mjs';
import { pageCases } from './page-cases.mjs';

const cases = pageCases();
const { pageTest } = cases;
const TAKEN_BACK = 'Comando annullato: ';

// The story without the line that says what was taken back.
async function storyBefore(page) {
  const lines = await storyLines(page);
  return lines.at(-1).startsWith(TAKEN_BACK) ? lines.slice(0, -1) : lines;
}

async function takeBack(page, how) {
  const before = await page.evaluate(() => window.bosco.transcript().length);
  await how(page);
  // The page comes again, shorter, at the prompt of the command taken back.
  await page.waitForFunction((length) => window.bosco?.awaiting() === 'line' && window.bosco.transcript().length < length, before);
  await waitFor(page, 'line');
  // The line that says so comes once the story is in place and the log live.
  await page.waitForFunction(() => document.querySelector('#storia .annullato') !== null);
}

describe('Annulla', () => {
  const WAYS = [
    { name: 'the button', how: (page) => page.click('#annulla') },
    { name: 'Ctrl-Z in the empty field', how: (page) => page.keyboard.press('Control+Z') },
  ];
  for (const { name, how } of WAYS) {
    pageTest(`${name} takes back the last command, and again, back to the start`, DESKTOP, async (page) => {
      await page.goto(cases.site.url);
      await throughTitle(page);
      const typed = ['nord', 'prendi il messaggio', 'sud'];
      const stories = [];
      for (const text of typed) {
        stories.push(await storyBefore(page));
        await command(page, text);
      }
      for (const text of typed.reverse()) {
        await takeBack(page, how);
        assert.deepEqual(await storyBefore(page), stories.pop(), text);
        assert.equal((await storyLines(page)).at(-1), TAKEN_BACK + text);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'comando');
      }
      await how(page);
      await page.waitForFunction(() => document.getElementById('esito').textContent !== '');
      assert.match(await page.locator('#esito').textContent(), /nessun comando da annullare/);
      // The game goes on from there, and the line that said so goes.
      await command(page, 'guarda');
      assert.ok(!(await storyLines(page)).some((shown) => shown.startsWith(TAKEN_BACK)));
      assert.ok((await storyLines(page)).includes(PROMPT + 'guarda'));
    });
  }

  pageTest('Ctrl-Z with text in the field is the field\'s own undo', DESKTOP, async (page) => {
    await page.goto(cases.site.url);
    await throughTitle(page);
    await command(page, 'nord');
    await page.keyboard.type('sud');
    await page.keyboard.press('Control+Z');
    await page.waitForTimeout(200);
    assert.ok((await storyLines(page)).includes(PROMPT + 'nord'));
    await answer(page, 'line', async () => {
      await page.locator('#comando').evaluate((field) => { field.value = 'guarda'; });
      await page.keyboard.press('Enter');
    });
    assert.ok((await storyLines(page)).includes(PROMPT + 'nord'));
  });
});
