// Asked again and again while a look page settles: how many loads of the page
// and its frames are still running, and how long it has been still, as
// { busy: n, still: ms }.
(function () {
  let busy = 0, changed = 0;
  const visit = function (win) {
    try {
      const doc = win.document;
      if (doc.readyState !== "complete" || (doc.fonts && doc.fonts.status === "loading")) busy += 1;
      const look = win.__ostrelLook;
      if (look) {
        busy += Math.max(0, look.pending);
        if (look.changed > changed) changed = look.changed;
      }
      for (const image of doc.images) {
        if (!image.complete && image.loading !== "lazy") busy += 1;
      }
    } catch (e) {}
    for (let i = 0; i < win.frames.length; ++i) visit(win.frames[i]);
  };
  visit(window);
  return { busy: busy, still: Date.now() - changed };
})()
