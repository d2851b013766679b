#pragma once

// A view of a tree document: told to show the document anew after every
// UpdateAllViews.
class CDocumentView {
public:
    virtual ~CDocumentView() = default;
    virtual void OnUpdate() = 0;
    // The document's tree is about to be deleted: nothing may point into it afterwards.
    virtual void OnContentsGoing() {}
    // The document's title changed (a new project, a file opened or saved).
    virtual void OnTitleChanged() {}
};
