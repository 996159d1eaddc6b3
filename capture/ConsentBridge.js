// Runs before the rules in every frame, in our world, as the rules' host: it
// answers their "init" with the configuration and the rules, carries their reports
// to the program, and has our page-process extension answer a rule that asks the
// page's own world (a manager's programming interface), in the same frame, at once.
// It answers each pop-up found with "reject all", never "accept"; the rules pre-hide
// the known pop-ups while looking, and hide those that can only be hidden.
// A function of (knownEverywhere, rulesText): the known pop-ups of every site, and the
// rules as JSON text (JSON.parse reads it much faster than the script parser reads an
// object literal of the same size, at the start of every document).
((knownEverywhere, rulesText) => {
  const channel = window.webkit && window.webkit.messageHandlers &&
                  window.webkit.messageHandlers.quoraltConsent;
  if (!channel) return;
  const config = {
    // The known pop-ups of every site are hidden by a user style sheet that the view has
    // from the start (see PrehideStyleSheet): a style sheet added to the document while
    // it loads makes the engine lay some of it out again, and list markers drawn from
    // pictures came out a few pixels higher than in the page's own drawing.
    enabled: true, autoAction: null, disabledCmps: [], enablePrehide: false,
    enableCosmeticRules: true, enableGeneratedRules: true, enableHeuristicDetection: false,
    detectRetries: 20, isMainWorld: false, visualTest: false,
    logs: { lifecycle: false, rulesteps: false, detectionsteps: false, evals: false, errors: false,
            messages: false, waits: false } };
  const rules = JSON.parse(rulesText);
  // Three in four rules are for one site each; those for other sites are left out
  // here rather than tested against the address at every look.
  rules.autoconsent = rules.autoconsent.filter((rule) => {
    const pattern = rule.runContext && rule.runContext.urlPattern;
    if (!pattern) return true;
    try { return new RegExp(pattern).test(location.href); } catch (e) { return false; }
  });
  // The known pop-ups here, for the capture's look; those of rules for this site alone
  // are hidden here, as the site has a consent manager (the others by the user style sheet).
  const ownSite = rules.autoconsent.filter((rule) => rule.runContext && rule.runContext.urlPattern)
    .flatMap((rule) => rule.prehideSelectors || []);
  window.quoraltKnownPopups = knownEverywhere.concat(ownSite);
  if (ownSite.length && document.documentElement) {
    const style = document.createElement('style');
    style.id = 'quoralt-consent-prehide';
    style.textContent = ownSite.map((selector) =>
      selector + ' { opacity: 0 !important; z-index: -1 !important; pointer-events: none !important; }').join('\n');
    (document.head || document.documentElement).appendChild(style);
  }
  // A pop-up is answered a moment after it is found: some managers ignore a
  // choice made while their pop-up is still appearing.
  const popupSettleMs = 250;
  const answer = (message) => setTimeout(() => window.autoconsentReceiveMessage(message), 0);
  window.autoconsentSendMessage = (message) => {
    if (message.type === 'init') {
      answer({ type: 'initResp', config, rules });
    } else if (message.type === 'eval') {
      let result = false;
      try { result = quoraltEvaluateInPage(message.code); } catch (e) { result = false; }
      answer({ type: 'evalResp', id: message.id, result });
    } else {
      if (message.type === 'popupFound') {
        setTimeout(() => window.autoconsentReceiveMessage({ type: 'optOut' }), popupSettleMs);
      }
      let copy;
      try { copy = JSON.parse(JSON.stringify(message)); } catch (e) { copy = { type: message.type }; }
      channel.postMessage(copy).catch(() => undefined);
    }
    return Promise.resolve();
  };
})
