import { describe, expect, it } from 'vitest';

import { Navigation } from '../src/stores/navigation.svelte';

function at(hash: string) {
  window.history.replaceState(null, '', `/${hash}`);
}

function hashChange(hash: string) {
  at(hash);
  window.dispatchEvent(new HashChangeEvent('hashchange'));
}

describe('navigation store', () => {
  it('starts on today and writes its hash when the hash is empty', () => {
    const navigation = new Navigation();
    navigation.start();
    expect(navigation.activeView).toBe('today');
    expect(navigation.detailId).toBeNull();
    expect(window.location.hash).toBe('#/today');
  });

  it('starts on the view and detail the hash names', () => {
    at('#/challenges/c-1');
    const navigation = new Navigation();
    navigation.start();
    expect(navigation.activeView).toBe('challenges');
    expect(navigation.detailId).toBe('c-1');
    expect(window.location.hash).toBe('#/challenges/c-1');
  });

  it('starts on today when the hash names no view, and leaves that hash alone', () => {
    at('#/nowhere/x');
    const navigation = new Navigation();
    navigation.start();
    expect(navigation.activeView).toBe('today');
    expect(navigation.detailId).toBeNull();
    expect(window.location.hash).toBe('#/nowhere/x');
  });

  it('navigates to views, ignores unknown ids, and clears the detail', () => {
    const navigation = new Navigation();
    navigation.start();
    navigation.navigateToDetail('challenges', 'c-2');
    expect(window.location.hash).toBe('#/challenges/c-2');
    expect(navigation.detailId).toBe('c-2');
    navigation.navigate('tasks');
    expect(navigation.activeView).toBe('tasks');
    expect(navigation.detailId).toBeNull();
    expect(window.location.hash).toBe('#/tasks');
    navigation.navigate('elsewhere');
    expect(navigation.activeView).toBe('tasks');
    expect(window.location.hash).toBe('#/tasks');
  });

  it('clears the detail back to the list of its view', () => {
    at('#/challenges/c-3');
    const navigation = new Navigation();
    navigation.start();
    navigation.clearDetail();
    expect(navigation.activeView).toBe('challenges');
    expect(navigation.detailId).toBeNull();
    expect(window.location.hash).toBe('#/challenges');
  });

  it('writes the hash only when it differs', () => {
    const navigation = new Navigation();
    navigation.start();
    const entries = window.history.length;
    navigation.navigate('today');
    expect(window.history.length).toBe(entries);
    navigation.navigate('stats');
    expect(window.history.length).toBe(entries + 1);
  });

  it('follows hash changes from outside until it stops following', () => {
    const navigation = new Navigation();
    navigation.start();
    const stop = navigation.follow();
    hashChange('#/challenges/abc');
    expect([navigation.activeView, navigation.detailId]).toEqual(['challenges', 'abc']);
    hashChange('#/challenges/');
    expect([navigation.activeView, navigation.detailId]).toEqual(['challenges', null]);
    hashChange('#/unknown');
    expect([navigation.activeView, navigation.detailId]).toEqual(['today', null]);
    stop();
    hashChange('#/settings');
    expect(navigation.activeView).toBe('today');
  });

  it('opens the detail it wrote into the hash, whatever characters its id holds', () => {
    at('#/today');
    const navigation = new Navigation();
    navigation.start();
    const stop = navigation.follow();
    navigation.navigateToDetail('challenges', 'a b');
    window.dispatchEvent(new HashChangeEvent('hashchange'));
    expect(navigation.detailId).toBe('a b');
    expect(window.location.hash).toBe('#/challenges/a%20b');
    hashChange('#/challenges/%20z9%20');
    expect(navigation.detailId).toBe('z9');
    stop();
  });
});
