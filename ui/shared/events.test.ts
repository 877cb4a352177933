import { describe, expect, it } from 'vitest';
import { listen, sendEvent } from './events';
import { useFakePage } from '../testing/fakePage';

useFakePage();

describe('event bus', () => {
  it('delivers synchronously, in registration order, the same detail to every listener', () => {
    const heard: string[] = [];
    const details: unknown[] = [];
    listen('test-start', (d) => (heard.push('first'), details.push(d)));
    listen('test-start', (d) => (heard.push('second'), details.push(d)));
    const config = { ranges: '1-2' };
    sendEvent('test-start', config);
    heard.push('after send');
    expect(heard).toEqual(['first', 'second', 'after send']);
    expect(details[0]).toBe(config);
    expect(details[1]).toBe(config);
  });

  it('delivers an event sent from inside a listener before the outer send returns', () => {
    const heard: string[] = [];
    listen('outer', () => {
      heard.push('outer');
      sendEvent('inner');
      heard.push('outer done');
    });
    listen('inner', () => heard.push('inner'));
    sendEvent('outer');
    expect(heard).toEqual(['outer', 'inner', 'outer done']);
  });

  it('keeps the two targets apart', () => {
    const heard: string[] = [];
    listen('app-log', () => heard.push('document'));
    listen('app-log', () => heard.push('window'), 'window');
    sendEvent('app-log', undefined, 'window');
    expect(heard).toEqual(['window']);
  });

  it('loses events sent with no listener and stops delivery after removal', () => {
    const heard: number[] = [];
    sendEvent('scroll-to-page', 1);
    const stop = listen('scroll-to-page', (page) => heard.push(page as number));
    sendEvent('scroll-to-page', 2);
    stop();
    sendEvent('scroll-to-page', 3);
    expect(heard).toEqual([2]);
  });
});
