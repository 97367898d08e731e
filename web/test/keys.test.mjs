// The keys as the player gives them: every one reaches the game it was
// meant for, whatever control was used before it.
import { describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  DESKTOP, PROMPT, answer, command, key, line, playPipe, pressKey, reply, storyLines, waitFor, walk, yesNo,
} from '../driver.mjs';
import { linesWithBreaks, NARROW, pageCases, paste, ZOMBIE_GRAVEYARD } from './page-cases.mjs';

const cases = pageCases();
const { pageTest, start } = cases;

// The typed commands the story shows, in order.
async function typedCommands(page) {
  return (await storyLines(page)).filter((shown) => shown.startsWith(PROMPT) && shown !== PROMPT).map((shown) => shown.slice(PROMPT.length));
}

describe('keys', () => {
  pageTest('a letter typed a while after N starts a command, and Esc clears the field', DESKTOP, async (page) => {
    await start(page);
    await command(page, 'fine');
    await yesNo(page, 'n');
    // Read the prompt first, then "o" for ovest: not the end of "no".
    await page.waitForTimeout(1000);
    await command(page, 'o');
    await page.keyboard.type('prendi tutto');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#comando').inputValue(), '');
    await command(page, 'guarda');
    assert.deepEqual(await typedCommands(page), ['fine', 'o', 'guarda']);
  });

  // Whatever was used beside the story, the next key is the game's: a
  // Space at a key prompt, then a command typed without a click.
  const CONTROLS = [
    {
      name: 'the help opened',
      options: DESKTOP,
      use: async (page) => {
        if (!(await page.locator('details').evaluate((help) => help.open))) {
          await page.click('summary');
        }
      },
    },
    { name: 'the help opened and closed', options: DESKTOP, use: async (page) => { await page.click('summary'); await page.click('summary'); } },
    {
      name: 'the file dialog cancelled',
      options: DESKTOP,
      // The dialog is the system's own: here it is shown and at once given up.
      use: async (page) => {
        await page.evaluate(() => { document.getElementById('file').click = () => {}; });
        await page.click('#carica');
      },
    },
    { name: 'the menu opened and folded', options: NARROW, use: async (page) => { await page.click('#menu'); await page.click('#menu'); } },
    {
      name: 'Esc from a control of the panel',
      options: NARROW,
      use: async (page) => {
        await page.click('#menu');
        await page.evaluate(() => document.getElementById('nuova').focus());
        await page.keyboard.press('Escape');
      },
    },
  ];
  for (const { name, options, use } of CONTROLS) {
    pageTest(`after ${name} the keys go to the game`, options, async (page) => {
      await page.goto(cases.site.url);
      await waitFor(page, 'key');
      await use(page);
      await pressKey(page, ' ');
      await pressKey(page, ' ');
      await use(page);
      await command(page, 'nord');
      assert.deepEqual(await typedCommands(page), ['nord']);
      assert.equal(await page.locator('details').evaluate((help) => help.open), name === 'the help opened');
    });
  }

  pageTest('a letter typed on a button of the panel goes to the game with its key', DESKTOP, async (page) => {
    await start(page);
    await page.evaluate(() => document.getElementById('trascrizione').focus());
    await command(page, 'guarda');
    assert.deepEqual(await typedCommands(page), ['guarda']);
  });

  pageTest('a pasted block answers every wait in order, questions and key prompts too, as a pipe', DESKTOP, async (page) => {
    await start(page);
    const lines = [
      'fine', 'n', ...walk(cases.rooms, 2, ZOMBIE_GRAVEYARD),
      // A death: its pause prompt, the question, the new game's title.
      'nord', ' ', 's', ' ', ' ', 'guarda',
    ];
    await answer(page, 'line', () => paste(page, lines.join('\n') + '\ninv'), 30000);
    await page.waitForFunction((count) => window.bosco.waits() >= count, lines.length + 3, { timeout: 30000 });
    await waitFor(page, 'line');
    assert.equal(await page.locator('#comando').inputValue(), 'inv');
    const steps = [
      key(' '), key(' '), line('fine'), reply('n'), ...walk(cases.rooms, 2, ZOMBIE_GRAVEYARD).map(line),
      line('nord'), key(' '), reply('s'), key(' '), key(' '), line('guarda'),
    ];
    const pipe = (await playPipe(steps)).output.toString('utf8');
    assert.deepEqual(await linesWithBreaks(page), pipe.slice(0, -1).split('\n'));
  });
});
