import { describe, expect, it } from 'vitest';
import { parsePageRanges, readLeadingInteger } from './pageRanges';

describe('readLeadingInteger', () => {
  it.each([
    ['7', 7],
    ['+7', 7],
    ['007', 7],
    ['010', 10],
    ['7a', 7],
    ['2.9', 2],
    ['0x1A', 26],
    ['0Xff', 255],
    ['+0x10', 16],
    ['0x', null],
    ['0xg', null],
    ['', null],
    ['a7', null],
    ['++7', null],
    [' 7', null],
  ])('%j reads %j', (text, value) => {
    expect(readLeadingInteger(text)).toBe(value);
  });
});

describe('parsePageRanges', () => {
  it.each([
    ['1-5, 8, 11-13', 20, [1, 2, 3, 4, 5, 8, 11, 12, 13]],
    ['11-13,8,1-5,3', 20, [1, 2, 3, 4, 5, 8, 11, 12, 13]],
    [' 3 ', 5, [3]],
    ['3-1', 5, []],
    ['2-4-9', 10, [2, 3, 4]],
    // a span past the last page is dropped whole
    ['8-12', 10, []],
    ['8-12, 9', 10, [9]],
    ['0-2', 10, []],
    ['0, 11, 10', 10, [10]],
    ['5-', 10, []],
    ['-5', 10, []],
    [', , a, b ,', 10, []],
    ['', 10, []],
    ['2a-3b, 0x4', 10, [2, 3, 4]],
    ['1 - 3', 10, [1, 2, 3]],
    ['1-1', 10, [1]],
    ['odd, last', 10, []],
    ['99999999999999999999', 10, []],
  ])('%j in %d pages gives %j', (input, pageCount, pages) => {
    expect(parsePageRanges(input, pageCount)).toEqual(pages);
  });
});
