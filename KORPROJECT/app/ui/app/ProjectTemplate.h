#pragma once

#include <string>

class CKorProjectApp;
class DocumentService;

// The program's one document template: the project document, its view in the
// main frame and what remote requests ask of them. The application makes it
// at start-up through a factory and owns it.
class ProjectTemplate {
public:
    virtual ~ProjectTemplate() = default;

    // Once, after the main frame exists and before any request can come: the
    // view goes into the frame and the command route, the request handlers
    // that need the project onto the application's dispatcher.
    virtual void Bind(CKorProjectApp& app) = 0;
    // A new, empty project. False when none could be made; the template has
    // said why.
    virtual bool OpenNewDocument() = 0;
    // Opens a project file. False when it cannot be opened; the template has
    // said why.
    virtual bool OpenDocumentFile(const std::string& path) = 0;
    // Prints a project file without showing it. False when it failed; the
    // template has said why.
    virtual bool PrintFile(const std::string& path) = 0;
    // Whether the main frame may close now; says why not. clientsHold: callers
    // of the automation object still hold objects.
    virtual bool CanCloseFrame(bool clientsHold) = 0;
    // What the remote request handlers ask of the current document.
    virtual DocumentService& Documents() = 0;
};
