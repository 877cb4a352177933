import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { documentInfoDateText, importDateText } from './dates';

// Local dates depend on the zone; pin one that is behind UTC so "0" shows its edge.
const savedZone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'America/New_York';
});
afterAll(() => {
  process.env.TZ = savedZone;
});

const DEC_14_2026_NOON_UTC = String(Date.UTC(2026, 11, 14, 12));
const JAN_5_2026_NOON_UTC = String(Date.UTC(2026, 0, 5, 12));

describe('import table date', () => {
  it.each([
    [DEC_14_2026_NOON_UTC, 'Dec 14, 2026'],
    [JAN_5_2026_NOON_UTC, 'Jan 05, 2026'],
    [`${JAN_5_2026_NOON_UTC}.75`, 'Jan 05, 2026'], // reading stops at the first non-digit
    ['0', 'Dec 31, 1969'], // local time is behind UTC
    ['', 'Unknown'],
    ['abc', 'Unknown'],
    ['-5', 'Unknown'],
    ['99999999999999999', 'Unknown'], // beyond the range of dates
  ])('%j shows %j', (date, text) => {
    expect(importDateText(date, 'en-US')).toBe(text);
  });
});

describe('Document Info date', () => {
  it.each([
    [JAN_5_2026_NOON_UTC, 'Jan 5, 2026'],
    [DEC_14_2026_NOON_UTC, 'Dec 14, 2026'],
    [`${DEC_14_2026_NOON_UTC}ms`, 'Dec 14, 2026'],
    ['0', '-'],
    ['000', '-'],
    ['', '-'],
    ['n/a', '-'],
    ['99999999999999999', '-'],
    [undefined, '-'],
  ])('%j shows %j', (date, text) => {
    expect(documentInfoDateText(date)).toBe(text);
  });
});
