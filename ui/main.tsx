import { createRoot } from 'react-dom/client';
import './index.css';
import { App } from './shell/App';

// Mounted once: App's start-up effects (the first log line) run exactly once.
createRoot(document.getElementById('root')!).render(<App />);
