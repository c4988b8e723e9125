// Intrusive rings and the smart pointers built on them: a watched object keeps every pointer aimed at it
// in its ring, so its death can null them all; the counted pointer also owns its target.
// Add-on modules build on these classes: keep the virtual operations in their order.
#pragma once
#include <cstdint>

// A node of a circular doubly linked ring; an unlinked node points at itself both ways.
class XDLink {
public:
    XDLink() : next(this), previous(this) {}
    // Links belong to the node, not to its value: a copy starts unlinked and assignment keeps the ring.
    XDLink(const XDLink&) : XDLink() {}
    XDLink& operator=(const XDLink&) { return *this; }

    virtual void Detach() { Unlink(); }
    virtual void AttachTo(XDLink& node)
    {
        if (IsLinked()) Detach();
        InsertAfter(node);
    }
    virtual ~XDLink() { Unlink(); }

    bool IsLinked() const { return next != this; }

    XDLink* next;
    XDLink* previous;

protected:
    void Unlink()
    {
        next->previous = previous;
        previous->next = next;
        next = previous = this;
    }
    void InsertAfter(XDLink& node)
    {
        next = node.next;
        next->previous = this;
        previous = &node;
        node.next = this;
    }
};

// An object that smart pointers watch: its node heads the ring of the pointers aimed at it.
class XSmartObject : public XDLink {
public:
    XSmartObject() = default;
    // A copy is a new object: nobody watches it yet.
    XSmartObject(const XSmartObject&) : XDLink() {}
    XSmartObject& operator=(const XSmartObject&) { return *this; }

    // Nulls every pointer still aimed at this object, the most recently attached first.
    ~XSmartObject() override
    {
        while (IsLinked()) next->Detach();
        Unlink();
    }
};

// A watched object owned by its counted pointers: the last one to let go deletes it.
class XRefCountSmartObject : public XSmartObject {
public:
    XRefCountSmartObject() = default;
    XRefCountSmartObject(const XRefCountSmartObject&) : XSmartObject() {}
    XRefCountSmartObject& operator=(const XRefCountSmartObject&) { return *this; }
    ~XRefCountSmartObject() override = default;

    int32_t refCount = 0;
};

// A weak pointer that nulls itself when its target dies; it never deletes the target.
template <class T>
class XTSmartPtr : public XDLink {
public:
    XTSmartPtr() = default;
    XTSmartPtr(T* p) { *this = p; }
    XTSmartPtr(const XTSmartPtr& other) : XDLink() { *this = other.target; }

    // Called by the target's death (or by whoever cuts the pointer): leave the ring and become null.
    void Detach() override
    {
        Unlink();
        OnDetach();
        target = nullptr;
    }
    ~XTSmartPtr() override { Unlink(); }
    // Told that the pointer is being cut from its target.
    virtual void OnDetach() {}

    T* operator=(T* p)
    {
        if (p == target) return p;
        Unlink();
        target = p;
        if (p) AttachTo(static_cast<XSmartObject&>(*p));
        return p;
    }
    XTSmartPtr& operator=(const XTSmartPtr& other)
    {
        *this = other.target;
        return *this;
    }

    T* get() const { return target; }
    operator T*() const { return target; }
    T* operator->() const { return target; }
    T& operator*() const { return *target; }

protected:
    T* target = nullptr;
};

// The owning pointer of an XRefCountSmartObject.
template <class T>
class XTRefCountSmartPtr : public XTSmartPtr<T> {
public:
    XTRefCountSmartPtr() = default;
    XTRefCountSmartPtr(T* p) { *this = p; }
    XTRefCountSmartPtr(const XTRefCountSmartPtr& other) : XTSmartPtr<T>() { *this = other.target; }

    // Lets go of the target; a target that died first has already nulled this pointer.
    ~XTRefCountSmartPtr() override
    {
        T* old = this->target;
        if (!old) return;
        if (this->IsLinked()) {
            --Counted(old).refCount;
            this->Unlink();
        }
        this->target = nullptr;
        if (Counted(old).refCount <= 0) delete old;
    }

    T* operator=(T* p)
    {
        T* old = this->target;
        if (p == old) return p;
        if (this->IsLinked()) {
            --Counted(old).refCount;
            this->Unlink();
        }
        this->target = p;
        if (p) {
            this->AttachTo(static_cast<XSmartObject&>(*p));
            ++Counted(p).refCount;
        }
        // The old target goes only after the new one is held: it may own the new one.
        if (old && Counted(old).refCount <= 0) delete old;
        return p;
    }
    XTRefCountSmartPtr& operator=(const XTRefCountSmartPtr& other)
    {
        *this = other.target;
        return *this;
    }

private:
    static XRefCountSmartObject& Counted(T* p) { return static_cast<XRefCountSmartObject&>(*p); }
};
