// An async function of (limit, test): waits until the async function test answers true,
// for at most limit ms from now, checked every 50 ms. A view that is never shown may run
// its timers late, so the time is measured, not counted.
// Answers "true", "timeout", or "threw " and the last error. A test that throws
// (an object the page has not made yet) is not true, and is asked again.
async (limit, test) => {
  const end = performance.now() + limit;
  const sleep = () => new Promise(r => setTimeout(r, 50));
  let failure = null;
  for (;;) {
    try {
      if (await test()) return 'true';
      failure = null;
    } catch (e) {
      failure = e;
    }
    if (performance.now() >= end) return failure ? 'threw ' + String(failure) : 'timeout';
    await sleep();
  }
}
