// The PC speaker (web/page/sound.js): no audio context before the first
// beep, one running for it, suspended once it has ended.
import { atDesktop, check, chord, stats } from '../harness.mjs';

async function beeps(browser) {
  const { context, page } = await atDesktop(browser);
  // A beep: Ctrl+G at the prompt.
  const silent = (await stats(page)).audio;
  await chord(page, 'Control+g');
  await page.waitForFunction(() => window.nuvoStats.beeps === 1);
  const sounding = (await stats(page)).audio;
  await page.waitForTimeout(600);
  const after = (await stats(page)).audio;
  check('audio: no context before the first beep, running for it, suspended after it',
        silent === 'none' && sounding !== 'none' && after === 'suspended', `${silent}, ${sounding}, ${after}`);
  await context.close();
}

export const parts = [
  { name: 'the beep', run: beeps },
];
