// The web page in real browsers (Debian's Chromium through playwright-core,
// Debian's Firefox ESR through puppeteer-core when it is installed): the
// journeys a person takes, each picture compared pixel for pixel with the
// picture tool's PNG of the same scene, and the figures printed beside their
// goals.
//
//   node browser_test.mjs SITE_DIR PICTURES_DIR
//
// PICTURES_DIR holds the tool's PNGs of the scenes splash, desktop,
// desktop-heart, out-of-stack, break, icon-192 and icon-512. The test serves
// SITE_DIR itself on 127.0.0.1 with a careful host's headers (and a second
// build it makes from SITE_DIR/../page-files), and stops the server at the
// end; it sets the browser's time zone and clock. Exit status 0 when every
// check and gating figure passed. The devices' screenshots go to
// NUVO_OUTPUT (SITE_DIR/../browser-test). With NUVO_SHOTS=DIR the
// window-size journeys leave their screenshots in DIR;
// NUVO_PHONE_PICTURE=FILE keeps the phone's window with the File menu open;
// NUVO_IDLE_SECONDS sets the idle measures' length (30);
// NUVO_PARTS=name,... runs only the parts whose names hold one of those.
//
// The parts are in files by concern: page/NAME.mjs tests web/page/NAME.js
// (and what it works with), audits.mjs runs axe and Lighthouse, at-rest.mjs
// measures the page at rest; harness.mjs holds what they share. Each file
// exports its parts: { name, run(browser), browsers } (every browser when
// browsers is not given).
import { chromium } from 'playwright-core';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join } from 'node:path';
import {
  check, chromiumPath, failures, figure, figures, firefoxPath, launchFirefox, server, setBrowserName, siteDir,
} from './harness.mjs';
import * as page from './page/page.mjs';
import * as picture from './page/picture.mjs';
import * as reader from './page/reader.mjs';
import * as keys from './page/keys.mjs';
import * as paste from './page/paste.mjs';
import * as sound from './page/sound.mjs';
import * as pointer from './page/pointer.mjs';
import * as bar from './page/bar.mjs';
import * as offline from './page/offline.mjs';
import * as audits from './audits.mjs';
import * as atRest from './at-rest.mjs';

const allParts = [page, picture, reader, keys, paste, sound, pointer, audits, bar, offline, atRest].flatMap((m) => m.parts);

// NUVO_PARTS=name,... runs only the parts named (while working on them).
const onlyParts = process.env.NUVO_PARTS ? process.env.NUVO_PARTS.split(',') : null;
const browsers = [['Chromium', () => chromium.launch({ executablePath: chromiumPath })]];
if (existsSync(firefoxPath)) browsers.push(['Firefox', launchFirefox]);
try {
  for (const [name, launch] of browsers) {
    setBrowserName(name);
    const browser = await launch();
    try {
      const parts = allParts.filter((p) => (!p.browsers || p.browsers.includes(name)) &&
                                           (!onlyParts || onlyParts.some((w) => p.name.includes(w))));
      for (const part of parts) {
        try {
          await part.run(browser);
        } catch (error) {
          check(`${part.name} ran to their end`, false, String(error).split('\n')[0]);
        }
      }
    } finally {
      await browser.close();
    }
  }
} finally {
  server.close();
}

// --- size ----------------------------------------------------------------------------
// The gate: 80 KB, and 3 KB for what came with the notice, "Copy screen",
// the compositor's blink, the items over the picture, the cards' text, the
// worker's build check (2.6 KB) and the console's paste rule (0.7 KB).
const gz = (name) => gzipSync(readFileSync(join(siteDir, name)), { level: 9 }).length;
setBrowserName('page');
figure('.wasm + scripts, gzipped', readdirSync(siteDir).filter((n) => /\.(wasm|js)$/.test(n) && !n.startsWith('service-worker')).reduce((sum, n) => sum + gz(n), 0) / 1024, 'KB', 83);

console.log('\nfigure                                                          measured        goal');
for (const f of figures) {
  console.log(`${f.ok ? ' ' : f.gate ? '!' : '~'} ${f.what.padEnd(60)} ${f.measured.toFixed(2).padStart(9)} ${f.unit.padEnd(7)} ${f.atMost ? '<=' : '>='} ${f.goal}`);
}
console.log(failures.length ? `\n${failures.length} failed: ${failures.join('; ')}` : '\nevery check and figure passed');
process.exit(failures.length ? 1 : 0);
