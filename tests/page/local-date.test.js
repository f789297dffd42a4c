// A new quote's date is the local calendar date, as duplicates and the export
// file name are dated. Each case runs node in its own time zone.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const path = require('node:path');

const parts = path.resolve(__dirname, 'parts.js');

function localDateIn(tz, iso) {
  const code = `const page = require(${JSON.stringify(parts)}).load(['format', 'quote-model'], ['QuoteModel']); process.stdout.write(page.QuoteModel.localDate(new Date(${JSON.stringify(iso)})));`;
  return execFileSync(process.execPath, ['-e', code], { env: { ...process.env, TZ: tz } }).toString();
}

test('the local date, not the UTC one, on either side of midnight UTC', () => {
  const cases = [
    // zone, moment, local date
    ['America/Los_Angeles', '2026-03-10T03:25:00Z', '2026-03-09'], // 19:25 the evening before
    ['America/Los_Angeles', '2026-12-31T23:59:00Z', '2026-12-31'],
    ['Pacific/Kiritimati', '2026-12-31T10:30:00Z', '2027-01-01'],  // UTC+14: already next year
    ['UTC', '2026-02-28T23:59:59Z', '2026-02-28'],
    ['Asia/Kolkata', '0999-06-30T20:00:00Z', '0999-07-01'],         // four-digit year, padded
  ];
  for (const [tz, iso, want] of cases) assert.equal(localDateIn(tz, iso), want, `${tz} ${iso}`);
});
