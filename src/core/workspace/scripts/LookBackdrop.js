// Paints the backdrop PNG under a look page whose root and body are clear.
// Called with the PNG as base64; it reports in window.__ostrelBackdrop
// ("painting", then true or false).
(function (png) {
  window.__ostrelBackdrop = "painting";
  const clear = function (element) {
    if (!element) return true;
    const style = getComputedStyle(element);
    return style.backgroundImage === "none"
      && /^(transparent|rgba\(.*,\s*0\))$/.test(style.backgroundColor);
  };
  if (!clear(document.documentElement) || !clear(document.body)) { window.__ostrelBackdrop = false; return; }
  const image = new Image();
  image.src = "data:image/png;base64," + png;
  image.decode().then(function () {
    document.documentElement.style.setProperty("background",
      "url(" + image.src + ") 0 0 / 100vw 100vh no-repeat fixed", "important");
    window.__ostrelBackdrop = true;
  }, function () { window.__ostrelBackdrop = false; });
})
