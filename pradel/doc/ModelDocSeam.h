#pragma once
// The thin seam between the model document and the application framework. The model stays free of
// any toolkit: the framework side derives its model windows from CModelViewBase, gives each document
// an IModelViewList, and installs the provider of the active model document.
//
// The expected wiring on the framework side: a document class of the framework owns one CPradelDoc,
// implements IModelViewList over its views and hands itself to SetViewList; its Load and Save call
// ReadAds and WriteAds (AdsFile.h) with the structure view's ViewBlock; the model's modified hook
// sets the framework document's modified flag, so that closing or leaving asks to save.
#include <functional>
#include <vector>

class CPradelDoc;

// Base of every window that shows a model, beside its toolkit base class.
class CModelViewBase {
public:
    virtual ~CModelViewBase() = default;
};

// The views attached to one document, first view first (the structure view is always first).
class IModelViewList {
public:
    virtual ~IModelViewList() = default;
    virtual std::vector<CModelViewBase*> Views() const = 0;
};

// The document of the active model window, or null when no model window is active or no provider
// is installed.
CPradelDoc* GetActiveModelDoc();

// Installs the function that answers GetActiveModelDoc; an empty function removes it.
void SetActiveModelDocProvider(std::function<CPradelDoc*()> provider);
