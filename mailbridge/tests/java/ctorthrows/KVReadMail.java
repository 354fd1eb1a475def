// A mailbox reading class whose constructor throws.
public class KVReadMail {
    public KVReadMail() { throw new IllegalStateException("no mailbox"); }
    public String GetErrorMsg() { return "unreachable"; }
}
