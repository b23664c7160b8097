// Non-text contrast measured in the window: the border that outlines a form control against the
// colour around it, as the page computed both. axe-core checks the contrast of text only.

/**
 * For every visible element matching `selector`: a short description, its border colour, the
 * colour behind it (the first opaque background of its ancestors, or the page's) and the
 * contrast ratio of the two (WCAG relative luminance), rounded to two decimals.
 */
export function borderContrasts(driver, selector) {
  return driver.executeScript(
    `
    const parse = (text) => {
      const m = /rgba?\\(([\\d.]+),\\s*([\\d.]+),\\s*([\\d.]+)(?:,\\s*([\\d.]+))?\\)/.exec(text);
      if (m) return { rgb: [m[1], m[2], m[3]].map(Number), alpha: m[4] === undefined ? 1 : Number(m[4]) };
      const c = /color\\(srgb ([\\d.]+) ([\\d.]+) ([\\d.]+)(?: \\/ ([\\d.]+))?\\)/.exec(text);
      if (c) return { rgb: [c[1], c[2], c[3]].map((v) => Number(v) * 255), alpha: c[4] === undefined ? 1 : Number(c[4]) };
      throw new Error('unknown colour ' + text);
    };
    const luminance = ([r, g, b]) => {
      const [R, G, B] = [r, g, b].map((v) => {
        const s = v / 255;
        return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * R + 0.7152 * G + 0.0722 * B;
    };
    const behind = (element) => {
      for (let node = element.parentElement; node; node = node.parentElement) {
        const colour = parse(getComputedStyle(node).backgroundColor);
        if (colour.alpha === 1) return colour;
      }
      return parse(getComputedStyle(document.body).backgroundColor);
    };
    return [...document.querySelectorAll(arguments[0])]
      .filter((element) => element.getClientRects().length > 0)
      .map((element) => {
        const border = parse(getComputedStyle(element).borderTopColor);
        const back = behind(element);
        const [a, b] = [luminance(border.rgb), luminance(back.rgb)].sort((x, y) => y - x);
        return {
          what: element.getAttribute('aria-label') || element.id || element.type || element.tagName,
          border: getComputedStyle(element).borderTopColor,
          behind: 'rgb(' + back.rgb.join(', ') + ')',
          ratio: Math.round(((a + 0.05) / (b + 0.05)) * 100) / 100,
        };
      });`,
    selector,
  );
}
