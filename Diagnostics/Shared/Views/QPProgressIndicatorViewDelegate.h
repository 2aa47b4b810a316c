// Diagnostics/Shared/Views/QPProgressIndicatorViewDelegate.h
#pragma once

// Tells an observer when a ring appears, disappears and turns determinate, through will and did
// calls that need not come in pairs: a spinner stopped during its spin-up reports willAnimateIn,
// willAnimateOut and didAnimateOut but no didAnimateIn; durations are in seconds.
class QPProgressIndicatorView;

// Optional observer of a progress ring's animations; every message has an empty default.
class QPProgressIndicatorViewDelegate {
public:
    virtual ~QPProgressIndicatorViewDelegate() = default;
    virtual void activityIndicatorViewWillAnimateIn(QPProgressIndicatorView&, double duration) { (void)duration; }
    virtual void activityIndicatorViewDidAnimateIn(QPProgressIndicatorView&) {}
    virtual void activityIndicatorViewWillAnimateOut(QPProgressIndicatorView&, double duration) { (void)duration; }
    virtual void activityIndicatorViewDidAnimateOut(QPProgressIndicatorView&) {}
    virtual void activityIndicatorViewWillTransitionToDeterminateProgress(QPProgressIndicatorView&) {}
    virtual void activityIndicatorViewDidTransitionToDeterminateProgress(QPProgressIndicatorView&) {}
};
